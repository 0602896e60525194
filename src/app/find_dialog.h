// The modeless find dialog: a text, "Match case" and "Whole word", and a "Find Next" button; searching
// goes down. With replacing, also a replacement text and "Replace" and "Replace All".
#pragma once

#include <QDialog>

#include "app/core/text_search.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kavro::app {

class FindDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode {
        Find,
        Replace
    };

    explicit FindDialog(QWidget* parent = nullptr, Mode mode = Mode::Find);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    // Match case starts on, as the search always matched letter case; whole word starts off.
    SearchOptions options() const;
    QLineEdit* edit() const { return m_edit; }
    QLineEdit* replaceEdit() const { return m_replaceEdit; }
    QPushButton* findButton() const { return m_findButton; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }
    QCheckBox* matchCaseBox() const { return m_matchCase; }
    QCheckBox* wholeWordBox() const { return m_wholeWord; }

signals:
    // The find-next button was pressed with this text.
    void findRequested(const QString& text);
    // Replace: the selected match becomes the replacement and the next match is selected.
    void replaceRequested(const QString& text, const QString& replacement);
    // Replace All: every match becomes the replacement.
    void replaceAllRequested(const QString& text, const QString& replacement);
    // The dialog was closed.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_edit;
    QLineEdit* m_replaceEdit = nullptr;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QPushButton* m_findButton;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAllButton = nullptr;
};

} // namespace kavro::app
