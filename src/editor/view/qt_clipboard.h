// The system clipboard as the editor model sees it: plain text, and the private text with section
// markers under its own format.
#pragma once

#include "editor/model/range.h"

class TLXQtClipboard : public TLXClipboard {
public:
    // The one instance every editor control uses.
    static TLXQtClipboard& Instance();

    void SetContent(const std::string& plainText, const std::string* sectionsText) override;
    bool HasText() const override;
    std::string GetText() const override;
    bool HasSections() const override;
    std::string GetSections() const override;
};
