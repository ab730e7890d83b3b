// outlook_bitmap <file.png>
// Draws the outlook bar's fifteen 32-pixel icons side by side on the mask
// colour RGB(128,0,0), the bar's picture list (bitmap 196). Run once; the
// picture is kept in the data folder as bitmaps/196.png.
//   0 show setup     1 ambient lists  2 limit lines   3 equipment
//   4 signal paths   5 settings       6 sweep         7 snapshot
//   8 search         9 folder        10 add peaks    11 measure
//  12 report        13 disk          14 header

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
const QColor MASK(128, 0, 0);
const QColor INK(20, 30, 60);
const QColor PAPER(250, 250, 240);
const QColor SCREEN(13, 43, 78);
const QColor TRACE(105, 240, 174);
const QColor LIMIT(255, 82, 82);
const QColor METAL(190, 195, 205);
const QColor GOLD(250, 200, 60);

void Page(QPainter& p, QRectF r)
{
    p.setPen(QPen(INK, 1));
    p.setBrush(PAPER);
    p.drawRect(r);
}

void Lines(QPainter& p, qreal x, qreal y, qreal w, int n, qreal step = 4)
{
    p.setPen(QPen(QColor(90, 100, 130), 1.2));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
}

void Screen(QPainter& p, QRectF r)
{
    p.setPen(QPen(INK, 1));
    p.setBrush(SCREEN);
    p.drawRoundedRect(r, 2, 2);
}

void Spectrum(QPainter& p, QColor colour)
{
    QPainterPath trace;
    const std::vector<QPointF> points = {{6, 24},  {9, 22}, {11, 23}, {13, 12}, {15, 21},
                                         {18, 19}, {20, 8}, {22, 20}, {24, 22}, {26, 21}};
    trace.moveTo(points.front());
    for (const QPointF& pt : points)
        trace.lineTo(pt);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
}

const std::vector<std::function<void(QPainter&)>> ICONS = {
    [](QPainter& p) { // 0 show setup: a setup sheet with a check list
        Page(p, {6, 3, 20, 26});
        p.setBrush(QColor(60, 140, 220));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(9, 8 + i * 5, 3, 3));
        Lines(p, 14, 9.5, 9, 4, 5);
    },
    [](QPainter& p) { // 1 ambient lists: a list with a wave over it
        Page(p, {4, 6, 22, 22});
        Lines(p, 7, 16, 16, 3);
        QPainterPath wave;
        wave.moveTo(6, 11);
        wave.cubicTo(10, 3, 14, 17, 18, 9);
        wave.cubicTo(21, 4, 25, 10, 29, 6);
        p.setPen(QPen(QColor(40, 160, 90), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    },
    [](QPainter& p) { // 2 limit lines: a stepped red line over a trace
        Screen(p, {2, 3, 28, 26});
        Spectrum(p, TRACE);
        p.setPen(QPen(LIMIT, 2));
        p.drawPolyline(QPolygonF({{4, 10}, {12, 10}, {12, 15}, {28, 15}}));
    },
    [](QPainter& p) { // 3 equipment: an instrument with a screen and knobs
        p.setPen(QPen(INK, 1));
        p.setBrush(METAL);
        p.drawRoundedRect(QRectF(2, 7, 28, 20), 2, 2);
        Screen(p, {5, 10, 14, 12});
        p.setPen(QPen(TRACE, 1.2));
        p.drawPolyline(QPolygonF({{6, 19}, {9, 18}, {11, 13}, {13, 18}, {18, 19}}));
        p.setBrush(INK);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(24, 13), 2.5, 2.5);
        p.drawEllipse(QPointF(24, 21), 2, 2);
        p.setPen(QPen(INK, 1.5));
        p.drawLine(QPointF(10, 7), QPointF(6, 1));
    },
    [](QPainter& p) { // 4 signal paths: boxes joined by arrows
        p.setPen(QPen(INK, 1));
        p.setBrush(QColor(120, 180, 240));
        p.drawRect(QRectF(1, 12, 8, 8));
        p.setBrush(GOLD);
        p.drawRect(QRectF(12, 12, 8, 8));
        p.setBrush(METAL);
        p.drawRect(QRectF(23, 10, 8, 12));
        p.setPen(QPen(QColor(250, 250, 250), 1.5));
        p.drawLine(QPointF(9, 16), QPointF(12, 16));
        p.drawLine(QPointF(20, 16), QPointF(23, 16));
        p.setPen(QPen(INK, 1.5));
        p.drawLine(QPointF(5, 12), QPointF(5, 5));
        p.drawLine(QPointF(2, 5), QPointF(8, 5));
    },
    [](QPainter& p) { // 5 settings: a cog
        p.setPen(QPen(INK, 1));
        p.setBrush(METAL);
        QPainterPath cog;
        for (int i = 0; i < 8; ++i)
        {
            QTransform turn;
            turn.translate(16, 16).rotate(i * 45);
            cog.addPolygon(turn.map(QPolygonF(QRectF(-3, -13, 6, 6))));
        }
        cog.addEllipse(QPointF(16, 16), 9, 9);
        p.drawPath(cog.simplified());
        p.setBrush(MASK);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
    },
    [](QPainter& p) { // 6 sweep: a spectrum on a screen with an arrow
        Screen(p, {2, 3, 28, 26});
        Spectrum(p, TRACE);
        p.setPen(QPen(GOLD, 1.6));
        p.drawLine(QPointF(6, 7), QPointF(26, 7));
        p.drawLine(QPointF(22, 4), QPointF(26, 7));
        p.drawLine(QPointF(22, 10), QPointF(26, 7));
    },
    [](QPainter& p) { // 7 snapshot: a camera
        p.setPen(QPen(INK, 1));
        p.setBrush(QColor(70, 75, 90));
        p.drawRoundedRect(QRectF(2, 9, 28, 18), 3, 3);
        p.drawRect(QRectF(10, 5, 10, 5));
        p.setBrush(QColor(150, 200, 250));
        p.drawEllipse(QPointF(16, 18), 6.5, 6.5);
        p.setBrush(SCREEN);
        p.drawEllipse(QPointF(16, 18), 3.5, 3.5);
        p.setBrush(GOLD);
        p.drawRect(QRectF(24, 11, 3, 2));
    },
    [](QPainter& p) { // 8 search: a magnifier
        p.setPen(QPen(INK, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(INK, 2));
        p.setBrush(QColor(190, 225, 250));
        p.drawEllipse(QPointF(13, 13), 9, 9);
    },
    [](QPainter& p) { // 9 folder
        p.setPen(QPen(INK, 1));
        p.setBrush(GOLD);
        p.drawPolygon(QPolygonF({{2, 8}, {12, 8}, {15, 11}, {30, 11}, {30, 27}, {2, 27}}));
        p.setBrush(QColor(255, 225, 120));
        p.drawPolygon(QPolygonF({{2, 27}, {6, 14}, {31, 14}, {27, 27}}));
    },
    [](QPainter& p) { // 10 add peaks: a peak marked and a plus sign
        Screen(p, {2, 3, 28, 26});
        Spectrum(p, TRACE);
        p.setPen(QPen(LIMIT, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(20, 8), 3, 3);
        p.drawEllipse(QPointF(13, 12), 3, 3);
        p.setPen(QPen(QColor(255, 255, 255), 2.4));
        p.drawLine(QPointF(7, 8), QPointF(7, 16));
        p.drawLine(QPointF(3, 12), QPointF(11, 12));
    },
    [](QPainter& p) { // 11 measure: a meter with a needle
        p.setPen(QPen(INK, 1));
        p.setBrush(PAPER);
        p.drawRoundedRect(QRectF(2, 5, 28, 22), 3, 3);
        p.setPen(QPen(INK, 1.2));
        p.drawArc(QRectF(6, 10, 20, 20), 30 * 16, 120 * 16);
        p.setPen(QPen(LIMIT, 1.2));
        p.drawArc(QRectF(6, 10, 20, 20), 30 * 16, 30 * 16);
        p.setPen(QPen(INK, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 22), QPointF(22, 12));
        p.setBrush(INK);
        p.drawEllipse(QPointF(16, 22), 1.5, 1.5);
    },
    [](QPainter& p) { // 12 report: a page with a graph and text
        Page(p, {5, 2, 22, 28});
        p.setPen(QPen(QColor(60, 140, 220), 1.4));
        p.drawPolyline(
            QPolygonF({{8, 13}, {11, 11}, {13, 12}, {15, 6}, {17, 11}, {20, 9}, {24, 10}}));
        p.setPen(QPen(LIMIT, 1));
        p.drawLine(QPointF(8, 8), QPointF(24, 8));
        Lines(p, 8, 17, 16, 3);
    },
    [](QPainter& p) { // 13 disk
        p.setPen(QPen(INK, 1));
        p.setBrush(QColor(60, 90, 160));
        p.drawPolygon(QPolygonF({{3, 3}, {26, 3}, {29, 6}, {29, 29}, {3, 29}}));
        p.setBrush(METAL);
        p.drawRect(QRectF(9, 3, 13, 9));
        p.setBrush(PAPER);
        p.drawRect(QRectF(7, 17, 18, 12));
    },
    [](QPainter& p) { // 14 header: a page with a coloured header band
        Page(p, {5, 2, 22, 28});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 140, 220));
        p.drawRect(QRectF(5.5, 2.5, 21, 7));
        p.setPen(QPen(QColor(255, 255, 255), 1.2));
        p.drawLine(QPointF(8, 6), QPointF(19, 6));
        Lines(p, 8, 14, 16, 4);
    },
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: outlook_bitmap <file.png>\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication qt(argc, argv);
    constexpr int SIZE = 32;
    QImage strip(SIZE * static_cast<int>(ICONS.size()), SIZE, QImage::Format_RGB32);
    strip.fill(MASK);
    for (std::size_t i = 0; i < ICONS.size(); ++i)
    {
        // Drawn smooth on a clear square, then set on the mask colour with
        // hard edges: a blended edge pixel must not come near the mask colour.
        QImage icon(SIZE, SIZE, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        ICONS[i](painter);
        painter.end();
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
            {
                const QColor c = icon.pixelColor(x, y);
                if (c.alpha() >= 128)
                    strip.setPixelColor(static_cast<int>(i) * SIZE + x, y,
                                        QColor(c.red(), c.green(), c.blue()));
            }
    }
    if (!strip.save(QString::fromLocal8Bit(argv[1]), "PNG"))
    {
        std::fprintf(stderr, "the picture could not be written\n");
        return 1;
    }
    return 0;
}
