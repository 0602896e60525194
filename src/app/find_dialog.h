// The modeless find dialog: a text and a "Find Next" button; searching always goes down.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    QLineEdit* Edit() const { return FEdit; }
    QPushButton* FindButton() const { return FFindButton; }

signals:
    // The find-next button was pressed with this text.
    void Find(const QString& text);
    // The dialog was closed.
    void Closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* FEdit;
    QPushButton* FFindButton;
};
