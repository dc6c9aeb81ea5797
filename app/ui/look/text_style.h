#pragma once

#include <QFont>
#include <QRgb>

class QLabel;
class QString;
class QWidget;

// Size, weight and colour of one text; the family is always the application's (Outfit, or the
// system's sans-serif when Outfit is not available).
struct TextStyle {
    int size;
    int weight;
    QRgb colour;

    QFont font() const;
    TextStyle withColour(QRgb newColour) const { return {size, weight, newColour}; }
    TextStyle withWeight(int newWeight) const { return {size, newWeight, colour}; }
    // Gives a label this style's font and text colour.
    void applyTo(QLabel* label) const;
    // A new label showing `text` in this style.
    QLabel* makeLabel(const QString& text, QWidget* parent = nullptr) const;

    // The application's type scale.
    static const TextStyle headline;    // 32 / 600
    static const TextStyle title;       // 20 / 600
    static const TextStyle titleSmall;  // 16 / 600
    static const TextStyle body;        // 14 / 400
    static const TextStyle label;       // 14 / 500
    static const TextStyle bodySmall;   // 12 / 400
    static const TextStyle caption;     // 11 / 400
};
