#include "ui/qt/TrayPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct TTrayPicture {
    const char* Name;
    // Given as 0xRRGGBB with no alpha; QColor ignores the alpha of a QRgb, so the colour comes out
    // opaque.
    QRgb Color;
    bool Phone;   // a handset drawn on it
    bool Request; // an arrow drawn on it
};

// Indexed by state.
constexpr TTrayPicture Pictures[] = {
    {"main", 0x1E5AC8, false, false},
    {"phoneon", 0x18A030, true, false},
    {"request", 0xE0B000, false, true},
    {"reqphon", 0xE07000, true, true},
    {"srverror", 0xD01818, false, false},
};

const TTrayPicture& PictureOf(int State)
{
    constexpr int count = static_cast<int>(std::size(Pictures));
    return Pictures[State >= 0 && State < count ? State : 0];
}

// A rounded square in the picture's colour with a white envelope, handset or arrow on it.
QPixmap Paint(const TTrayPicture& Picture, int Size)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Size / 16.0, Size / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Picture.Color));
    painter.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::NoBrush);
    if (Picture.Phone) {
        painter.drawRoundedRect(QRectF(5, 3, 6, 10), 1, 1);
        painter.drawLine(QPointF(7, 11), QPointF(9, 11));
    } else if (!Picture.Request) {
        painter.drawRect(QRectF(3, 5, 10, 7));
        painter.drawPolyline(QPolygonF({QPointF(3, 5), QPointF(8, 9), QPointF(13, 5)}));
    }
    if (Picture.Request) {
        QPainterPath arrow;
        arrow.moveTo(2, 13);
        arrow.lineTo(6, 9);
        arrow.moveTo(3, 9);
        arrow.lineTo(6, 9);
        arrow.lineTo(6, 12);
        painter.drawPath(arrow);
    }
    return pixmap;
}

QIcon IconOf(const TTrayPicture& Picture)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48})
        icon.addPixmap(Paint(Picture, size));
    return icon;
}

} // namespace

const char* TrayPictureName(int State) { return PictureOf(State).Name; }

QColor TrayPictureColor(int State) { return QColor(PictureOf(State).Color); }

QIcon TrayPicture(int State) { return IconOf(PictureOf(State)); }

QIcon MainIcon() { return IconOf(Pictures[0]); }

QPixmap StatePicture()
{
    QPixmap pixmap(101, 120);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(10, 20, Paint(Pictures[0], 80));
    painter.drawPixmap(50, 70, Paint(Pictures[1], 40));
    return pixmap;
}
