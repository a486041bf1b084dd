#include "desktop/TrayPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct TPictureLook {
    QRgb Color;
    bool Phone;   // a handset drawn on it
    bool Request; // an arrow drawn on it
};

TPictureLook LookOf(TTrayPicture Picture)
{
    switch (Picture) {
    case TTrayPicture::Main:
        return {0x1E5AC8, false, false};
    case TTrayPicture::PhoneOn:
        return {0x18A030, true, false};
    case TTrayPicture::Request:
        return {0xE0B000, false, true};
    case TTrayPicture::RequestPhone:
        return {0xE07000, true, true};
    case TTrayPicture::ServerError:
        return {0xD01818, false, false};
    }
    return {0x1E5AC8, false, false};
}

// A rounded square in the picture's colour with a white envelope, handset or arrow on it.
QPixmap Paint(const TPictureLook& Picture, int Size)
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

QIcon IconOf(const TPictureLook& Picture)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48})
        icon.addPixmap(Paint(Picture, size));
    return icon;
}

} // namespace

QColor TrayPictureColor(TTrayPicture Picture) { return QColor(LookOf(Picture).Color); }

QIcon TrayPicture(TTrayPicture Picture) { return IconOf(LookOf(Picture)); }

QIcon MainIcon() { return IconOf(LookOf(TTrayPicture::Main)); }

QPixmap StatePicture()
{
    QPixmap pixmap(101, 120);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(10, 20, Paint(LookOf(TTrayPicture::Main), 80));
    painter.drawPixmap(50, 70, Paint(LookOf(TTrayPicture::PhoneOn), 40));
    return pixmap;
}
