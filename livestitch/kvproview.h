#pragma once

#include "measure/kvview.h"

// The page of a live processing result (EDF or stitching). While the
// processor runs the page is fed by the camera; once it stops it is an
// ordinary measurable page that reads as modified until it has been saved.
class KvProView : public KvView
{
    Q_OBJECT

public:
    eViewType viewType() const override;
    bool isModified() const override;
    // Live frames have no place on the base page.
    void updateFrame(const uchar* data, int width, int height) override;
    // Stops the page first (the stitch page fetches its final mosaic), then
    // saves through the save dialog when asked; a failed or cancelled save
    // keeps the page open.
    bool closeRequest(bool save) override;

    bool isSaved() const { return m_saved; }

protected:
    explicit KvProView(QWidget* parent = nullptr);

    // "Resolution: <pixels per metre or NA> pixels/m" of the page's manager.
    QString processResolutionText() const;
    void setSaved(bool saved) { m_saved = saved; }

private:
    bool m_saved = false;
};
