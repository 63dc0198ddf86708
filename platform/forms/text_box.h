#pragma once

#include "platform/forms/control.h"

class QLineEdit;
class QPlainTextEdit;

// An edit field, single-line or (chosen when it is made) multi-line.
// Multi-line text uses CR LF line breaks in Text, as the program writes and
// splits it. MaxLength limits typing and pasting only: a longer Text set in
// code is kept whole. Change is raised whenever the text changes.
class TextBox : public Control {
public:
    // scrollBars: 0 none, 1 horizontal, 2 vertical, 3 both (multi-line only).
    TextBox(Container& container, const QString& name = {}, int index = -1, bool multiLine = false,
            int scrollBars = 0);

    bool MultiLine() const { return multiLine_; }

    QString Text() const;
    void SetText(const QString& text);

    // In characters (a CR LF counts two); 0 is no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);

    // Selection, 0-based in Text's characters.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void SetSelText(const QString& text);

    bool Locked() const { return locked_; }
    void SetLocked(bool locked);
    QString PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const QString& ch);
    // 0 left, 1 right, 2 centre.
    void SetAlignment(int alignment);

    std::function<void()> Change;

protected:
    bool acceptChar(int keyAscii) const override;

private:
    QLineEdit* line() const;
    QPlainTextEdit* plain() const;
    // Characters that may still be typed (a large number without a limit).
    int room() const;
    void textChanged();

    bool multiLine_;
    int maxLength_ = 0;
    bool locked_ = false;
    QString passwordChar_;
    QString lastText_;
};

// Text with CR LF, a lone CR or a lone LF as line breaks, as the editor holds
// it (LF), and back (CR LF).
QString ToEditorLines(const QString& text);
QString FromEditorLines(const QString& text);
