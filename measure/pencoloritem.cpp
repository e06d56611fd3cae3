/*
 * Offers fixed colours as picture-only entries whose index is also the position in m_colors, so
 * both must keep one order. The icons are shared by all choosers, and names is read only when they
 * are first drawn.
 */
#include "measure/pencoloritem.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

namespace {

// The swatches are the same in every chooser (a results table makes one
// chooser per row it shows): they are drawn once and live as long as the
// application.
class Swatches : public QObject
{
public:
    QList<QIcon> icons;
};

// Turns null when the application object deletes its child, so no dangling icons are used
// afterwards.
QPointer<Swatches> g_swatches;

const QList<QIcon>& swatches(const QList<QString>& names)
{
    if (!g_swatches) {
        g_swatches = new Swatches;
        g_swatches->setParent(QCoreApplication::instance());
        for (const QString& name : names) {
            QPixmap swatch(64, 14);
            swatch.fill(QColor(name));
            g_swatches->icons << QIcon(swatch);
        }
    }
    return g_swatches->icons;
}

} // namespace

PenColorItem::PenColorItem(QWidget* parent)
    : QComboBox(parent)
    , m_colors({ "red", "brown", "darkred", "orangered", "pink", "deeppink", "purple", "indigo", "yellow", "gold",
                 "darkgreen", "forestgreen", "green", "lime", "darkblue", "blue", "mediumblue", "lightblue", "gray",
                 "black", "white" })
{
    setIconSize(QSize(64, 16));
    for (const QIcon& swatch : swatches(m_colors))
        addItem(swatch, QString());
    // Connected after filling, because the first addItem moves the index from -1 to 0.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { emit penColorDidChange(); });
}

void PenColorItem::setColor(const QColor& color)
{
    int found = 0;
    for (int i = 0; i < m_colors.size(); ++i) {
        const QColor c(m_colors[i]);
        // Alpha is ignored: (0, 128, 0) at any opacity selects "green", index 12.
        if (color.isValid() && c.red() == color.red() && c.green() == color.green() && c.blue() == color.blue()) {
            found = i;
            break;
        }
    }
    // A changed index emits penColorDidChange even when set from code.
    setCurrentIndex(found);
}

QColor PenColorItem::color() const
{
    const int i = currentIndex();
    return QColor(m_colors.value(i < 0 ? 0 : i));
}

#include "moc_pencoloritem.cpp"
