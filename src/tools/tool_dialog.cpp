// Base of the small modeless tool dialogs: fixed size, shown centred over the window that owns them.
#include "tools/tool_dialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace kavro::tools {

ToolDialog::ToolDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(caption);
    setModal(false);
    setFixedSize(clientWidth, clientHeight);
    QFont dialogFont(QStringLiteral("Tahoma"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
}

void ToolDialog::showOverOwner()
{
    QRect over;
    if (parentWidget() != nullptr)
        over = parentWidget()->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
        over = screen->availableGeometry();
    if (over.isValid())
        move(over.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
}

} // namespace kavro::tools
