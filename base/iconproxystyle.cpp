/*
 * Paints menu entries as a background and an icon, leaving out text, and passes other controls to
 * the base style. The three overrides depend on each other: the icon size set in one is used in
 * painting, and the entry size set in another gives the rectangle painted into.
 */
#include "base/iconproxystyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

void IconProxyStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        const QRect r = item->rect;
        // The highlight under the pointer or keyboard wins over the checked mark, so a checked
        // entry shows grey only while unselected.
        if (item->state & State_Selected)
            painter->fillRect(r, QColor(0, 150, 250, 170));
        else if (item->checked)
            painter->fillRect(r, QColor(170, 170, 170, 170));
        if (!item->icon.isNull()) {
            const int size = pixelMetric(PM_SmallIconSize, option, widget);
            const QPixmap pm = item->icon.pixmap(QSize(size, size), QIcon::Active, QIcon::Off);
            // Centres the icon across the entry: at 39 x 26 it starts 7 pixels in, leaving 8 on
            // the right.
            painter->drawPixmap(r.left() + (r.width() - r.height() + 2) / 2, r.top() + 1, pm);
        }
    }
    painter->restore();
}

int IconProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const
{
    if (metric == PM_SmallIconSize)
        return 24;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize IconProxyStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The base style's width allows for text that is never drawn, so it is replaced.
    if (type == CT_MenuItem)
        s.setWidth(int(s.height() * 1.5));
    return s;
}

// Compiled here so that using this class does not pull in every other moc output of the library.
#include "moc_iconproxystyle.cpp"
