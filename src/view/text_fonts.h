// The control's font in each of the sixteen style combinations that tokens can ask for.
#pragma once

#include <QChar>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "document/text_types.h"

class QPainter;

namespace kavro::view {

// Built from the control's font whenever it changes. Each style's font, ascent and character advances
// are made on first use, because a document rarely uses more than two or three styles.
class TextFonts {
public:
    TextFonts();
    ~TextFonts();

    // The base font with its size given in pixels, so that every style has the same em height.
    void assign(const QFont& font, int pixelHeight);

    // Only the four style bits count.
    const QFont& font(document::FontStyles style) const { return entry(style).font; }
    // Distance from the top of the character cell to the baseline.
    int ascent(document::FontStyles style) const { return entry(style).ascent; }
    // The advance of one CP1251 character as the toolkit measures it in that style.
    int advance(document::FontStyles style, unsigned char code) const { return entry(style).advances[code]; }

    // The Unicode character of a CP1251 byte.
    static QChar unicodeOf(unsigned char code) { return charTable()[code]; }

    // Draws CP1251 text in the painter's pen with its baseline origin at (x, baseline), exactly as the
    // toolkit's text output draws it, but without shaping the text anew where the font's glyphs for
    // these characters are known to be placed one after the other.
    void draw(QPainter& canvas, int x, int baseline, document::FontStyles style, std::string_view text) const;

    class GlyphTable;

private:
    struct Entry {
        QFont font;
        int ascent = 0;
        std::array<int, 256> advances{};
    };

    const Entry& entry(document::FontStyles style) const;
    static const std::array<QChar, 256>& charTable();

    QFont m_base;
    bool m_assigned = false;
    mutable std::array<std::unique_ptr<Entry>, 16> m_entries;
    mutable std::array<std::shared_ptr<GlyphTable>, 16> m_glyphTables;
    // Reused for every run, so that drawing a row allocates nothing.
    mutable QList<quint32> m_glyphs;
    mutable QList<QPointF> m_positions;
    mutable QString m_chunk;
};

} // namespace kavro::view
