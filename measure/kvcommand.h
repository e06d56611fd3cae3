#pragma once

#include <QList>
#include <QSet>
#include <QUndoCommand>

class KvMeasureManager;
class KvShape;

// Base of the measurement undo commands. A command never changes a shape
// itself: redo and undo call one setter of the manager. A shape that the
// command has taken out of the manager's list (a removal done, an addition
// undone) belongs to the command until it goes back, and is deleted with
// the command.
class KvCommand : public QUndoCommand
{
public:
    KvCommand(KvMeasureManager* manager, KvShape* shape, QUndoCommand* parent = nullptr);
    ~KvCommand() override;

    KvShape* shape() const { return m_shape; }
    const QList<KvShape*>& shapeList() const { return m_shapes; }
    // The shapes this command holds while they are out of the list.
    const QList<KvShape*>& ownedShapes() const { return m_owned; }

protected:
    // Of these shapes, those in the manager's list now.
    QList<KvShape*> listedOf(const QList<KvShape*>& shapes) const;
    // Takes over those of wereListed that have left the list.
    void adoptRemoved(const QList<KvShape*>& wereListed);
    // The shapes went back to the manager.
    void releaseShapes() { m_owned.clear(); }
    // The shapes in the manager's list now, for look-ups.
    QSet<KvShape*> listedNow() const;

    KvMeasureManager* m_manager = nullptr;
    KvShape* m_shape = nullptr;
    QList<KvShape*> m_shapes;

private:
    QList<KvShape*> m_owned;
};
