// Text drawn from the known glyphs of a font must be exactly what the toolkit's text output draws.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "view/text_fonts.h"

namespace kavro::view {

namespace {

QImage blank() { return QImage(700, 24, QImage::Format_RGB32); }

TEST(TextFonts, DrawnTextEqualsTheTextOutputInEveryStyle)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    TextFonts fonts;
    fonts.assign(font, 13);

    // Words as they come in a source, every CP1251 byte, and control characters among them.
    std::vector<std::string> texts = {"ld", "a,(ix+5)", "; \xcf\xf0\xe8\xe2\xe5\xf2", "db \"\x01\x7f\xad\xa0\"", "\t"};
    std::mt19937 random(7);
    for (int k = 0; k < 60; ++k) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(k < 40 ? 32 + random() % 95 : random() % 256);
        texts.push_back(text);
    }
    const std::vector<document::FontStyles> styles = {0,
                                                      document::FontStyle::Bold,
                                                      document::FontStyle::Italic,
                                                      document::FontStyle::Bold | document::FontStyle::Italic,
                                                      document::FontStyle::Underline,
                                                      document::FontStyle::StrikeOut};
    // Twice over: the first time the glyphs are learnt, the second they are drawn from what was learnt.
    for (int pass = 0; pass < 2; ++pass) {
        for (const document::FontStyles style : styles) {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                SCOPED_TRACE("pass " + std::to_string(pass) + ", style " + std::to_string(style.toInt()) + ", text " +
                             std::to_string(k));
                const int x = static_cast<int>(k % 7);
                QImage drawn = blank();
                QImage expected = blank();
                drawn.fill(Qt::white);
                expected.fill(Qt::white);
                {
                    QPainter canvas(&drawn);
                    canvas.setPen(QColor(0, 0, 128));
                    fonts.draw(canvas, x, fonts.ascent(style), style, texts[k]);
                }
                {
                    QPainter canvas(&expected);
                    canvas.setPen(QColor(0, 0, 128));
                    canvas.setFont(fonts.font(style));
                    QString chars;
                    for (const char c : texts[k])
                        chars += TextFonts::unicodeOf(static_cast<unsigned char>(c));
                    canvas.drawText(QPoint(x, fonts.ascent(style)), chars);
                }
                EXPECT_EQ(drawn, expected);
            }
        }
    }
}

} // namespace

} // namespace kavro::view
