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

#include "editor/model/types.h"

class QPainter;

// Built from the control's font whenever it changes. Each style's font, ascent and character advances
// are made on first use, because a document rarely uses more than two or three styles.
class TLXTextFonts {
public:
    TLXTextFonts();
    ~TLXTextFonts();

    // The base font with its size given in pixels, so that every style has the same em height.
    void Assign(const QFont& font, int pixelHeight);

    // Only the four style bits count.
    const QFont& Font(TFontStyles style) const { return Entry(style).Font; }
    // Distance from the top of the character cell to the baseline.
    int Ascent(TFontStyles style) const { return Entry(style).Ascent; }
    // The advance of one CP1251 character as the toolkit measures it in that style.
    int Advance(TFontStyles style, unsigned char code) const { return Entry(style).Advances[code]; }

    // The Unicode character of a CP1251 byte.
    static QChar Char(unsigned char code) { return CharTable()[code]; }

    // Draws CP1251 text in the painter's pen with its baseline origin at (x, baseline), exactly as the
    // toolkit's text output draws it, but without shaping the text anew where the font's glyphs for
    // these characters are known to be placed one after the other.
    void Draw(QPainter& canvas, int x, int baseline, TFontStyles style, std::string_view text) const;

    class TGlyphTable;

private:
    struct TEntry {
        QFont Font;
        int Ascent = 0;
        std::array<int, 256> Advances{};
    };

    const TEntry& Entry(TFontStyles style) const;
    static const std::array<QChar, 256>& CharTable();

    QFont FBase;
    bool FAssigned = false;
    mutable std::array<std::unique_ptr<TEntry>, 16> FEntries;
    mutable std::array<std::shared_ptr<TGlyphTable>, 16> FGlyphTables;
    // Reused for every run, so that drawing a row allocates nothing.
    mutable QList<quint32> FGlyphs;
    mutable QList<QPointF> FPositions;
    mutable QString FChunk;
};
