// The clipboard as a document sees it.
#pragma once

#include <string>

namespace kavro::document {

// The clipboard as the model sees it: plain text and the private text with section markers, both as
// 8-bit CP1251 strings.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // Replaces the clipboard's content with plain text, and the private text beside it when given.
    virtual void setContent(const std::string& plainText, const std::string* sectionsText) = 0;
    virtual bool hasText() const = 0;
    virtual std::string getText() const = 0;
    virtual bool hasSections() const = 0;
    virtual std::string getSections() const = 0;
};

} // namespace kavro::document
