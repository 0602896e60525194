// Base of the small modeless tool dialogs: fixed size, shown centred over the window that owns them.
#pragma once

#include <QDialog>

namespace kavro::tools {

class ToolDialog : public QDialog {
    Q_OBJECT

public:
    // A client area of the given size in Tahoma, with a border that cannot be resized. Closing the dialog
    // only hides it, so what it shows lasts for the whole run.
    ToolDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight);

    // Shows the dialog centred over its owner (over the screen without one) and brings it to the front.
    void showOverOwner();
};

} // namespace kavro::tools
