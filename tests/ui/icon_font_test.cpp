/*
 * Compares the icon font that the program loads with the full font file in the font cache, glyph
 * by glyph, and checks that no two icons share a glyph. One table of icons drives both checks, so
 * an icon has to be added there to be covered. The fixture skips the tests when the font is not
 * available.
 */
#include "ui/look/icon_font.h"

#include <QPainterPath>
#include <QRawFont>
#include <QSet>

#include "ui_test_support.h"

namespace {

struct IconCase {
    const char* name;
    Icon icon;
};

void PrintTo(const IconCase& c, std::ostream* out) { *out << c.name; }

const IconCase iconCases[] = {
    {"product", Icon::product},
    {"forward", Icon::forward},
    {"check", Icon::check},
    {"refresh", Icon::refresh},
    {"phone", Icon::phone},
    {"wireless", Icon::wireless},
    {"info", Icon::info},
    {"warning", Icon::warning},
    {"chevronDown", Icon::chevronDown},
    {"chevronUp", Icon::chevronUp},
    {"autoProvision", Icon::autoProvision},
    {"noDevice", Icon::noDevice},
    {"alert", Icon::alert},
    {"adbMissing", Icon::adbMissing},
    {"download", Icon::download},
    {"extract", Icon::extract},
    {"deviceAdmin", Icon::deviceAdmin},
    {"checkCircle", Icon::checkCircle},
    {"crossCircle", Icon::crossCircle},
    {"copy", Icon::copy},
    {"folder", Icon::folder},
};

// Both fonts are loaded at this one size, since outlines, advances and metrics scale with it.
constexpr int pixelSize = 64;

class IconFontTest : public ThemedTest {
protected:
    void SetUp() override {
        // A skip in SetUp() keeps the test body from running.
        if (!IconFont::available()) GTEST_SKIP() << "icon font not fetched";
    }
};

class IconGlyphTest : public IconFontTest, public ::testing::WithParamInterface<IconCase> {};

// The bundle ships the icon font cut down to the screens' icons: each must be in it and draw
// exactly as the full font as fetched draws it.
TEST_P(IconGlyphTest, DrawsAsInTheFullFont) {
    const QString text = IconFont::glyph(GetParam().icon);
    // Counts code points, not UTF-16 units, so a glyph stored as a surrogate pair also counts as
    // one.
    ASSERT_EQ(text.toUcs4().size(), 1);
    const char32_t codepoint = text.toUcs4().first();
    const QRawFont shipped = QRawFont::fromFont(IconFont::font(pixelSize));
    const QRawFont full(QStringLiteral(ZENTROVA_FONT_CACHE "/lucide.ttf"), pixelSize);
    ASSERT_TRUE(full.isValid());
    ASSERT_TRUE(full.supportsCharacter(codepoint));
    ASSERT_TRUE(shipped.supportsCharacter(codepoint));

    // Glyph numbers may differ between the two fonts, so each font looks up its own.
    const QList<quint32> shippedGlyph = shipped.glyphIndexesForString(text);
    const QList<quint32> fullGlyph = full.glyphIndexesForString(text);
    // Rules out a match between two empty outlines.
    EXPECT_FALSE(full.pathForGlyph(fullGlyph.first()).isEmpty());
    EXPECT_TRUE(shipped.pathForGlyph(shippedGlyph.first()) == full.pathForGlyph(fullGlyph.first()));
    EXPECT_EQ(shipped.advancesForGlyphIndexes(shippedGlyph),
              full.advancesForGlyphIndexes(fullGlyph));
    EXPECT_EQ(shipped.ascent(), full.ascent());
    EXPECT_EQ(shipped.descent(), full.descent());
}

INSTANTIATE_TEST_SUITE_P(Meanings, IconGlyphTest, ::testing::ValuesIn(iconCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The set drops duplicates: 21 icons have to leave 21 strings, and one shared glyph would leave
// 20.
TEST_F(IconFontTest, GivesEachMeaningItsOwnGlyph) {
    QSet<QString> glyphs;
    for (const IconCase& c : iconCases) glyphs.insert(IconFont::glyph(c.icon));
    EXPECT_EQ(glyphs.size(), qsizetype(std::size(iconCases)));
}

}  // namespace
