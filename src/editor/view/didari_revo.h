// The editor control as the application creates it: every property of the control made public.
#pragma once

#include "editor/view/control.h"

// Adds no state and no behaviour: it publishes the property setters that the control class keeps to
// itself, so that the shell, and nothing below it, configures controls.
class TRIDidariRevo final : public TLXCustomSyntaxMemo {
    Q_OBJECT

public:
    using TLXCustomSyntaxMemo::TLXCustomSyntaxMemo;

    using TLXCustomSyntaxMemo::OnParseWord;
    using TLXCustomSyntaxMemo::SetColor;
    using TLXCustomSyntaxMemo::SetDefBackColor;
    using TLXCustomSyntaxMemo::SetDefColor;
    using TLXCustomSyntaxMemo::SetDefForeColor;
    using TLXCustomSyntaxMemo::SetGutterWidth;
    using TLXCustomSyntaxMemo::SetOnParseWord;
    using TLXCustomSyntaxMemo::SetSectionIndent;
    using TLXCustomSyntaxMemo::SetSelColor;
    using TLXCustomSyntaxMemo::SetTabStop;
};
