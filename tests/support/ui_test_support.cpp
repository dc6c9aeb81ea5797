/*
 * Turns widgets into images and answers questions about their pixels, and about fonts and
 * accessible names. `render` gives the image, and the colour searches and `colourNear` all judge a
 * pixel by `colourDistance`, so one measure sets what a tolerance means.
 */
#include "ui_test_support.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <algorithm>

#include "ui/look/theme.h"

void ThemedTest::SetUpTestSuite() { Theme::apply(QStringLiteral(ZENTROVA_ASSET_DIR)); }

QImage render(QWidget& widget) {
    // Polished first, because the size hint used below can depend on the style and font.
    widget.ensurePolished();
    if (!widget.isVisible())
        widget.resize(widget.size().isEmpty() ? widget.sizeHint() : widget.size());
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Alpha is ignored. (10, 20, 30) and (12, 15, 30) are 5 apart, from the green channel.
int colourDistance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

std::optional<QRect> boundsOfColour(const QImage& image, const QRect& area, QColor colour,
                                    int tolerance) {
    // An area partly outside the image is cut to it; one wholly outside leaves no pixels to visit
    // and gives nothing.
    const QRect clipped = area & image.rect();
    std::optional<QRect> bounds;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (colourDistance(image.pixelColor(x, y), colour) > tolerance) continue;
            // Matches at (2, 3) and (5, 4) give a rectangle at (2, 3), 4 wide and 2 high.
            bounds = bounds ? bounds->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool containsColour(const QImage& image, const QRect& area, QColor colour, int tolerance) {
    return boundsOfColour(image, area, colour, tolerance).has_value();
}

std::optional<QPoint> findRun(const QImage& image, QColor colour, int length, QRect area) {
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Starts again on each row, so a run cannot continue from one row's end into the next.
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = colourDistance(image.pixelColor(x, y), colour) <= 3 ? run + 1 : 0;
            // The middle of the first `length` pixels, even if the run goes on: for 10 pixels from
            // x = 20 the run is complete at x = 29, and the result is 24.
            if (run == length) return QPoint(x - length / 2, y);
        }
    }
    return std::nullopt;
}

QColor blend(QColor bottom, QColor top, qreal opacity) {
    // From 0 to 200 at an opacity of 0.25 gives 50.
    const auto mix = [&](int b, int t) { return int(std::lround(b + (t - b) * opacity)); };
    return QColor(mix(bottom.red(), top.red()), mix(bottom.green(), top.green()),
                  mix(bottom.blue(), top.blue()));
}

::testing::AssertionResult colourNear(const QImage& image, QPoint at, QColor expected,
                                      int tolerance) {
    if (!image.rect().contains(at)) {
        return ::testing::AssertionFailure() << "point outside the image";
    }
    const QColor actual = image.pixelColor(at);
    if (colourDistance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << at.x() << ", " << at.y() << ") is " << actual.name().toStdString()
           << ", expected " << expected.name().toStdString();
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    return interface ? interface->text(QAccessible::Name) : QString();
}

bool drawsMonospaced(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString sample = QStringLiteral("0123456789ilIWMmw.:-_@ABZ");
    const qreal advance = metrics.horizontalAdvance(sample.at(0));
    // The check for a positive advance comes first, so a font that gives the digit no width does
    // not count as monospaced.
    return advance > 0 && std::all_of(sample.begin(), sample.end(), [&](QChar character) {
               return qFuzzyCompare(metrics.horizontalAdvance(character), advance);
           });
}
