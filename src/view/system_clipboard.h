// The system clipboard as the editor model sees it: plain text, and the private text with section
// markers under its own format.
#pragma once

#include "document/clipboard_port.h"

namespace kavro::view {

class SystemClipboard : public document::ClipboardPort {
public:
    // The one instance every editor control uses.
    static SystemClipboard& instance();

    void setContent(const std::string& plainText, const std::string* sectionsText) override;
    bool hasText() const override;
    std::string getText() const override;
    bool hasSections() const override;
    std::string getSections() const override;
};

} // namespace kavro::view
