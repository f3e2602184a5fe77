// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/artwork.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Artwork {
namespace {

struct Glyph {
    QColor color;
    QString symbol;
};

// Each toolbar command gets a colour family and a short symbol.
Glyph glyphFor(const QString &name)
{
    // Built once, on the first call, and shared by every later one. The keys must match the names
    // passed to toolbarButton and sectorButton and those listed in menuImage.
    static const QHash<QString, Glyph> glyphs = {
        {QStringLiteral("qeleskedarb"), {QColor(0xd9, 0x9a, 0x1e), QStringLiteral("O")}},
        {QStringLiteral("qelediskunb"), {QColor(0x5a, 0x6b, 0x7d), QStringLiteral("D")}},
        {QStringLiteral("majemenb"), {QColor(0x2f, 0x6f, 0xb5), QStringLiteral("S")}},
        {QStringLiteral("majemensib"), {QColor(0x2f, 0x6f, 0xb5), QStringLiteral("S+")}},
        {QStringLiteral("kopjob"), {QColor(0x3c, 0x8d, 0x5a), QStringLiteral("C")}},
        {QStringLiteral("ngjitezavencob"), {QColor(0x3c, 0x8d, 0x5a), QStringLiteral("P")}},
        {QStringLiteral("lypb"), {QColor(0x8a, 0x4f, 0xb0), QStringLiteral("F")}},
        {QStringLiteral("lypmasb"), {QColor(0x8a, 0x4f, 0xb0), QStringLiteral("\u2190")}},
        {QStringLiteral("lypparab"), {QColor(0x8a, 0x4f, 0xb0), QStringLiteral("\u2192")}},
        {QStringLiteral("lypzavencob"), {QColor(0xb0, 0x4f, 0x7a), QStringLiteral("R")}},
        {QStringLiteral("ngalartposhtb"), {QColor(0xc0, 0x39, 0x2b), QStringLiteral("G")}},
        {QStringLiteral("ngagjysaposhtb"), {QColor(0xc0, 0x39, 0x2b), QStringLiteral("\u2193")}},
        {QStringLiteral("ngagjysanaltb"), {QColor(0xc0, 0x39, 0x2b), QStringLiteral("\u2191")}},
        {QStringLiteral("ngaposhtlartb"), {QColor(0xc0, 0x39, 0x2b), QStringLiteral("\u21a5")}},
        {QStringLiteral("kalozerob"), {QColor(0x16, 0x7f, 0x86), QStringLiteral("00")}},
        {QStringLiteral("facebookb"), {QColor(0x3b, 0x59, 0x98), QStringLiteral("f")}},
        {QStringLiteral("donacionb"), {QColor(0xd4, 0xa0, 0x17), QStringLiteral("$")}},
        {QStringLiteral("sectorfillimb"), {QColor(0x44, 0x55, 0x66), QStringLiteral("\u00ab")}},
        {QStringLiteral("sectormasb"), {QColor(0x44, 0x55, 0x66), QStringLiteral("\u2039")}},
        {QStringLiteral("sectorparab"), {QColor(0x44, 0x55, 0x66), QStringLiteral("\u203a")}},
        {QStringLiteral("sectorfunb"), {QColor(0x44, 0x55, 0x66), QStringLiteral("\u00bb")}},
    };
    // A name missing from the table still gives a picture, a grey tile with a question mark, so a
    // misspelt name shows up on screen.
    return glyphs.value(name, Glyph{QColor(0x77, 0x77, 0x77), QStringLiteral("?")});
}

// Draws a rounded square shaded from a lighter to a darker tone of the glyph's colour, with the
// symbol in white on top. All measures derive from size, so the 28-pixel and 16-pixel buttons
// share this code.
QPixmap tile(int size, const Glyph &glyph)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined; without this fill the corners outside the rounded
    // square would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, glyph.color.lighter(135));
    fill.setColorAt(1, glyph.color.darker(115));
    p.setPen(QPen(glyph.color.darker(150), 1));
    p.setBrush(fill);
    const qreal radius = size / 5.0;
    // The half-pixel inset puts the one-pixel outline on whole pixels: with size 28 it runs from
    // 0.5 to 27.5, so antialiasing does not smear the straight edges over two pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Symbols of several characters, such as "S+" or "00", get a smaller font to fit the width: 12
    // pixels instead of 18 on a 28-pixel tile, 7 instead of 10 on a 16-pixel one.
    font.setPixelSize(glyph.symbol.size() > 1 && glyph.symbol[0].isLetterOrNumber()
                          ? size * 9 / 20 : size * 13 / 20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph.symbol);
    return pixmap;
}

QPixmap frame(int size, const QColor &color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its given size, so size -
    // 1 keeps the right and bottom edges inside the pixmap.
    p.drawRect(0, 0, size - 1, size - 1);
    return pixmap;
}

// Faint rows of two-digit numbers, the backdrop of the larger pictures.
void drawByteRows(QPainter &p, QPointF origin, int rows, int columns, int pixelSize,
                  int lineHeight, int alpha)
{
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setPixelSize(pixelSize);
    p.setFont(mono);
    p.setPen(QColor(255, 255, 255, alpha));
    for (int row = 0; row < rows; ++row) {
        QString line;
        // The values are a fixed pattern, the same on every run, and the mask keeps each to two
        // hex digits: row 1, column 2 gives 37 + 22 = 59, "3b"; row 7, column 0 gives 259, which
        // wraps to "03".
        for (int col = 0; col < columns; ++col)
            line += QString::asprintf("%02x ", (row * 37 + col * 11) & 0xff);
        // origin is the left end of the first row's baseline, not its top, so the digits rise
        // above it.
        p.drawText(origin + QPointF(0, row * lineHeight), line);
    }
}

// The backdrop of the larger pictures: the logo's red, darkening from the top left corner
// towards end, with no outline.
void useRedFill(QPainter &p, QPointF end, int alpha = 255)
{
    // The brush and pen stay set on the painter after the return; the caller draws its shape next,
    // before a text helper changes the pen.
    QLinearGradient fill(QPointF(0, 0), end);
    fill.setColorAt(0, QColor(0x9b, 0x1b, 0x16, alpha));
    fill.setColorAt(1, QColor(0x2a, 0x0b, 0x0a, alpha));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
}

void drawCentredText(QPainter &p, const QRectF &box, const QString &text, int pixelSize,
                     bool bold, const QColor &color)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

QPixmap logo()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The glow is centred four pixels above the disc's centre, as if lit from above. Its radius of
    // 34 just reaches the disc's bottom edge, 33 pixels away.
    QRadialGradient glow(32, 28, 34);
    glow.setColorAt(0, QColor(0xe8, 0x3a, 0x2f));
    glow.setColorAt(1, QColor(0x8e, 0x14, 0x10));
    p.setBrush(glow);
    p.setPen(QPen(QColor(0x50, 0x0a, 0x08), 1.5));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    // A stylised bird over a row of bytes.
    QPainterPath wings;
    // Four curves form a closed outline, mirrored about x = 32: the upper two meet at (32, 30),
    // the lower two at (32, 40). To keep the symmetry, move points in pairs whose x values add up
    // to 64.
    wings.moveTo(10, 26);
    wings.cubicTo(20, 14, 28, 20, 32, 30);
    wings.cubicTo(36, 20, 44, 14, 54, 26);
    wings.cubicTo(44, 24, 38, 30, 32, 40);
    wings.cubicTo(26, 30, 20, 24, 10, 26);
    p.setBrush(QColor(0x1a, 0x1a, 0x1a));
    p.setPen(Qt::NoPen);
    p.drawPath(wings);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    // Text is drawn with the pen, which was switched off for the wings, so it has to be set again
    // here.
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 40, 64, 14), Qt::AlignCenter, QStringLiteral("4d 78"));
    return pixmap;
}

QPixmap toolbarBackground()
{
    QPixmap pixmap(757, 33);
    QPainter p(&pixmap);
    QLinearGradient fill(0, 0, 0, 33);
    fill.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
    fill.setColorAt(1, QColor(0xd6, 0xdc, 0xe2));
    // This opaque fill covers every pixel, so the pixmap needs no clearing first.
    p.fillRect(pixmap.rect(), fill);
    p.setPen(QColor(0xb4, 0xbc, 0xc4));
    // A separator along the last of the 33 pixel rows, from the first to the last of the 757
    // columns.
    p.drawLine(0, 32, 756, 32);
    return pixmap;
}

QPixmap toolbarButton(const QString &name)
{
    return tile(28, glyphFor(name));
}

QPixmap sectorButton(const QString &name)
{
    return tile(16, glyphFor(name));
}

// Two pixels larger than a toolbar button, which leaves room for a one-pixel line on each side of
// it; sectorFrame stands in the same relation to sectorButton.
QPixmap hoverFrame()
{
    return frame(30, QColor(0x33, 0x99, 0xff));
}

QPixmap pressFrame()
{
    return frame(30, QColor(0x00, 0x33, 0x99));
}

QPixmap sectorFrame()
{
    return frame(18, QColor(0x00, 0x33, 0x99));
}

QPixmap menuImage(int index)
{
    // The position in this list is the image's index, so reordering it changes which picture an
    // index gives: 13 is "kalozerob". The order differs from that of the table in glyphFor.
    static const char *const names[16] = {
        "qeleskedarb", "qelediskunb", "majemenb", "majemensib", "kopjob", "ngjitezavencob",
        "lypb", "lypmasb", "lypparab", "lypzavencob", "ngalartposhtb", "ngagjysaposhtb",
        "ngagjysanaltb", "kalozerob", "ngaposhtlartb", "donacionb"};
    // An index outside the list gives a null pixmap rather than the question mark tile.
    if (index < 0 || index >= 16)
        return QPixmap();
    return tile(16, glyphFor(QString::fromLatin1(names[index])));
}

QImage splash(const QString &tagline)
{
    QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An alpha of 235 out of 255 lets a little of what lies behind show through, while the area
    // outside the rounded corners stays fully transparent.
    useRedFill(p, QPointF(480, 300), 235);
    p.drawRoundedRect(QRectF(0, 0, 480, 300), 36, 36);

    drawByteRows(p, QPointF(30, 40), 14, 16, 14, 18, 40);
    // (480 - 64) / 2 = 208 centres the logo; it ends at y = 124, above the name's box, which
    // starts at 140.
    p.drawPixmap(208, 60, logo());
    drawCentredText(p, QRectF(0, 140, 480, 60), QStringLiteral("Morvanex"), 44, true, Qt::white);
    drawCentredText(p, QRectF(0, 200, 480, 30), tagline, 15, false,
                    QColor(255, 255, 255, 200));
    return image;
}

QPixmap aboutPicture()
{
    QPixmap pixmap(281, 265);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    useRedFill(p, QPointF(0, 265));
    // The red stops at 261 of the 281 pixels, leaving a white strip 20 pixels wide on the right.
    p.drawRect(QRectF(0, 0, 261, 265));
    drawByteRows(p, QPointF(14, 22), 16, 8, 13, 16, 45);
    p.save();
    // Doubled, the logo is 128 pixels wide, and (261 - 128) / 2 gives 66, so it is centred on the
    // red part and not on the whole picture.
    p.translate(66, 68);
    p.scale(2, 2);
    p.drawPixmap(0, 0, logo());
    p.restore();
    return pixmap;
}

QPixmap aboutBanner(const QString &tagline)
{
    QPixmap pixmap(330, 120);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawCentredText(p, QRectF(0, 10, 330, 64), QStringLiteral("Morvanex"), 46, true,
                    QColor(0x8e, 0x14, 0x10));
    // The line fades out towards both ends: the same red is transparent at x = 20 and x = 310 and
    // opaque halfway, at 165.
    QLinearGradient rule(20, 0, 310, 0);
    rule.setColorAt(0, QColor(0x8e, 0x14, 0x10, 0));
    rule.setColorAt(0.5, QColor(0x8e, 0x14, 0x10));
    rule.setColorAt(1, QColor(0x8e, 0x14, 0x10, 0));
    p.fillRect(QRectF(20, 78, 290, 2), rule);
    drawCentredText(p, QRectF(0, 84, 330, 28), tagline, 15, false,
                    QColor(0x44, 0x44, 0x44));
    return pixmap;
}

QImage applicationIcon(int size)
{
    // Scales the finished 64-pixel logo instead of redrawing it, so sizes above 64 gain no detail.
    return logo().toImage().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Artwork
