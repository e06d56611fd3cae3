#include "measure/pencoloritem.h"

#include <QPixmap>

PenColorItem::PenColorItem(QWidget* parent)
    : QComboBox(parent)
    , m_colors({ "red", "brown", "darkred", "orangered", "pink", "deeppink", "purple", "indigo", "yellow", "gold",
                 "darkgreen", "forestgreen", "green", "lime", "darkblue", "blue", "mediumblue", "lightblue", "gray",
                 "black", "white" })
{
    setIconSize(QSize(64, 16));
    for (const QString& name : m_colors) {
        QPixmap swatch(64, 14);
        swatch.fill(QColor(name));
        addItem(QIcon(swatch), QString());
    }
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { emit penColorDidChange(); });
}

void PenColorItem::setColor(const QColor& color)
{
    int found = 0;
    for (int i = 0; i < m_colors.size(); ++i) {
        const QColor c(m_colors[i]);
        if (color.isValid() && c.red() == color.red() && c.green() == color.green() && c.blue() == color.blue()) {
            found = i;
            break;
        }
    }
    setCurrentIndex(found);
}

QColor PenColorItem::color() const
{
    const int i = currentIndex();
    return QColor(m_colors.value(i < 0 ? 0 : i));
}

#include "moc_pencoloritem.cpp"
