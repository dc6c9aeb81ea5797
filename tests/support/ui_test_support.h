#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

// Every widget test draws with the application's theme and the fonts of the built bundle.
class ThemedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
};

// Renders a widget (and its children) into an image, at one image pixel per unit.
QImage render(QWidget& widget);

// How far apart two colours are: the largest difference of one channel.
int colourDistance(QColor a, QColor b);

// Whether any pixel in `area` is within `tolerance` of `colour`.
bool containsColour(const QImage& image, const QRect& area, QColor colour, int tolerance = 24);

// The bounds of the pixels in `area` within `tolerance` of `colour`; nothing when there are none.
std::optional<QRect> boundsOfColour(const QImage& image, const QRect& area, QColor colour,
                                    int tolerance = 24);

// The centre of the first horizontal run of at least `length` pixels within 3 of `colour` in
// `area`, row by row from the top: where to click a filled button seen in a capture.
std::optional<QPoint> findRun(const QImage& image, QColor colour, int length, QRect area);

// `top` laid over `bottom` at `opacity`.
QColor blend(QColor bottom, QColor top, qreal opacity);

::testing::AssertionResult colourNear(const QImage& image, QPoint at, QColor expected,
                                      int tolerance = 3);

// The name screen readers and UI automation read for the object, from its accessible interface.
QString accessibleName(QObject* object);

// Whether every character a value may hold takes the same advance in `font`, as the technician
// sees a monospace face, whatever the face says of itself.
bool drawsMonospaced(const QFont& font);
