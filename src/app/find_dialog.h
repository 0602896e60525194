// The modeless find dialog: a text and a "Find Next" button; searching always goes down.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kavro::app {

class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QLineEdit* edit() const { return m_edit; }
    QPushButton* findButton() const { return m_findButton; }

signals:
    // The find-next button was pressed with this text.
    void findRequested(const QString& text);
    // The dialog was closed.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_edit;
    QPushButton* m_findButton;
};

} // namespace kavro::app
