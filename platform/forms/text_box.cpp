/*
 * Puts a single-line and a multi-line Qt editor behind one interface in which a line break is CR
 * LF. multiLine_, set at construction, picks the editor. The multi-line one holds LF inside, so
 * texts and positions are translated on the way in and out, a break counting as two characters.
 * The change signals of both end in textChanged, which raises Change if the text differs from
 * lastText_. The length limit applies to typing and pasting, while SetText may exceed it.
 */
#include "platform/forms/text_box.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <climits>

namespace {

// A multi-line editor that asks how much may still be pasted.
class PlainEdit : public QPlainTextEdit {
public:
    std::function<int()> room;
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!room || !source->hasText())
            return QPlainTextEdit::insertFromMimeData(source);
        // Breaks become a single LF first, so that the loop charges each of them once.
        QString text = ToEditorLines(source->text());
        // room counts CR LF as two characters
        int left = room();
        // With room for 4, "ab", a break and "cd" keep "ab" and the break. With room for 3 the
        // break costs more than the 1 left, so the paste stops after "ab" and no half break is
        // counted.
        int keep = 0;
        for (; keep < text.size(); ++keep) {
            const int cost = text.at(keep) == QLatin1Char('\n') ? 2 : 1;
            if (cost > left)
                break;
            left -= cost;
        }
        textCursor().insertText(text.left(keep));
    }
};

// Positions in the program's text (CR LF) and in the editor's (LF).
int toEditorPos(const QString& editorText, int pos)
{
    // For "a", a break and "b", position 3 gives 2, the place before "b". Position 2, between CR
    // and LF, also gives 2, and a position past the end gives the end.
    int p = 0;
    int i = 0;
    for (; i < editorText.size() && p < pos; ++i)
        p += editorText.at(i) == QLatin1Char('\n') ? 2 : 1;
    return i;
}

int fromEditorPos(const QString& editorText, int pos)
{
    pos = std::min<int>(pos, int(editorText.size()));
    // The reverse: editor position 2 has one break before it and becomes 3.
    return pos + int(editorText.left(pos).count(QLatin1Char('\n')));
}

} // namespace

QString ToEditorLines(const QString& text)
{
    QString t = text;
    // Pairs go first; replacing a lone CR first would turn each CR LF into two breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString FromEditorLines(const QString& text)
{
    QString t = text;
    // QTextCursor::selectedText marks line breaks with U+2029 instead of LF.
    t.replace(QChar(0x2029), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

TextBox::TextBox(Container& container, const QString& name, int index, bool multiLine, int scrollBars)
    : Control(container, multiLine ? static_cast<QWidget*>(new PlainEdit(container.clientWidget()))
                                   : static_cast<QWidget*>(new QLineEdit(container.clientWidget())),
              name, index),
      multiLine_(multiLine)
{
    if (multiLine_) {
        auto* p = static_cast<PlainEdit*>(plain());
        p->room = [this]() { return room(); };
        // Bit 1 of scrollBars is the horizontal bar, bit 2 the vertical one. A horizontal bar also
        // turns wrapping off, since wrapped lines would leave it nothing to scroll.
        p->setHorizontalScrollBarPolicy(scrollBars & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        p->setVerticalScrollBarPolicy(scrollBars & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        p->setLineWrapMode(scrollBars & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        p->setTabChangesFocus(true);
        // The mouse events of a QPlainTextEdit arrive at its viewport, a child widget, and not at
        // the editor itself.
        addInputPart(p->viewport());
        QObject::connect(p, &QPlainTextEdit::textChanged, [this]() { textChanged(); });
    } else {
        QLineEdit* l = line();
        // Qt's default maximum of 32767 would cut longer texts set by code.
        l->setMaxLength(1 << 30);  // the limit is ours, on typing only
        QObject::connect(l, &QLineEdit::textChanged, [this]() { textChanged(); });
        // pasting past the limit keeps what fits; typing is checked per key
        QObject::connect(l, &QLineEdit::textEdited, [this, l](const QString& text) {
            if (!maxLength_ || text.size() <= maxLength_ || text.size() <= lastText_.size())
                return;
            // lastText_ must still be the text before the edit, so this relies on textEdited
            // coming before textChanged. Limit 10, 8 characters, 5 pasted at the end: excess is 13
            // - 10 = 3, and the last 3 pasted are removed. If code had set 12 characters, pasting
            // 3 gives 15 - 12 = 3: the whole paste goes and the 12 stay.
            const int excess = int(text.size()) - std::max<int>(maxLength_, int(lastText_.size()));
            const int cursor = l->cursorPosition();
            QString kept = text;
            kept.remove(std::max(0, cursor - excess), excess);
            l->setText(kept);
            l->setCursorPosition(std::max(0, cursor - excess));
        });
    }
}

QLineEdit* TextBox::line() const
{
    return multiLine_ ? nullptr : static_cast<QLineEdit*>(widget());
}

QPlainTextEdit* TextBox::plain() const
{
    return multiLine_ ? static_cast<QPlainTextEdit*>(widget()) : nullptr;
}

QString TextBox::Text() const
{
    if (!widget())
        return {};
    return multiLine_ ? FromEditorLines(plain()->toPlainText()) : line()->text();
}

void TextBox::SetText(const QString& text)
{
    if (!widget())
        return;
    if (multiLine_) {
        // setPlainText would reset the cursor and the undo history even for the same text.
        if (text == Text())
            return;
        plain()->setPlainText(ToEditorLines(text));
    } else {
        line()->setText(text);
    }
}

void TextBox::textChanged()
{
    const QString now = Text();
    // Setting a shortened text inside the paste handler makes the signal arrive twice; the second
    // finds nothing new. lastText_ is updated before the event so that a handler changing the text
    // again is compared with the current one.
    if (now == lastText_)
        return;
    lastText_ = now;
    raiseEvent(Change);
}

void TextBox::SetMaxLength(int length)
{
    // 0 stands for no limit, and negative lengths end up there too.
    maxLength_ = std::max(0, length);
}

int TextBox::room() const
{
    if (!maxLength_)
        return INT_MAX;
    const int length = int(Text().size());
    // Selected characters are about to be replaced, so they count as free: limit 10, 10
    // characters, 3 selected leave 3. The result is negative when code has set a longer text.
    return maxLength_ - (length - SelLength());
}

bool TextBox::acceptChar(int keyAscii) const
{
    // Keys that add no text pass whatever the length. A locked box also accepts here, as the
    // read-only editor itself ignores the typing.
    if (locked_ || keyAscii == vbKeyBack || (keyAscii < 32 && keyAscii != vbKeyReturn))
        return true;
    if (keyAscii == vbKeyReturn && !multiLine_)
        return true;
    const int cost = keyAscii == vbKeyReturn ? 2 : 1;
    return room() >= cost;
}

int TextBox::SelStart() const
{
    if (multiLine_) {
        const QTextCursor c = plain()->textCursor();
        return fromEditorPos(plain()->toPlainText(), c.selectionStart());
    }
    // selectionStart() is -1 without a selection, so the cursor stands in for it.
    return line()->hasSelectedText() ? line()->selectionStart() : line()->cursorPosition();
}

void TextBox::SetSelStart(int start)
{
    start = std::max(0, start);
    if (multiLine_) {
        QTextCursor c = plain()->textCursor();
        // Moving the cursor drops the selection, so SetSelStart has to come before SetSelLength.
        c.setPosition(toEditorPos(plain()->toPlainText(), start));
        plain()->setTextCursor(c);
    } else {
        line()->setCursorPosition(std::min<int>(start, int(line()->text().size())));
    }
}

int TextBox::SelLength() const
{
    if (multiLine_) {
        const QTextCursor c = plain()->textCursor();
        const QString t = plain()->toPlainText();
        return fromEditorPos(t, c.selectionEnd()) - fromEditorPos(t, c.selectionStart());
    }
    return int(line()->selectedText().size());
}

void TextBox::SetSelLength(int length)
{
    const int start = SelStart();
    length = std::max(0, length);
    if (multiLine_) {
        const QString t = plain()->toPlainText();
        QTextCursor c = plain()->textCursor();
        c.setPosition(toEditorPos(t, start));
        // Both ends are translated separately because breaks inside the selection change its
        // length: start 0, length 3 over "a", a break and "b" ends at editor position 2.
        c.setPosition(toEditorPos(t, start + length), QTextCursor::KeepAnchor);
        plain()->setTextCursor(c);
    } else {
        line()->setSelection(start, std::min<int>(length, int(line()->text().size()) - start));
    }
}

QString TextBox::SelText() const
{
    if (multiLine_)
        return FromEditorLines(plain()->textCursor().selectedText());
    return line()->selectedText();
}

void TextBox::SetSelText(const QString& text)
{
    // textCursor() returns a copy, but inserting through it edits the document and replaces the
    // selection.
    if (multiLine_)
        plain()->textCursor().insertText(ToEditorLines(text));
    else
        line()->insert(text);
}

void TextBox::SetLocked(bool locked)
{
    locked_ = locked;
    if (multiLine_)
        plain()->setReadOnly(locked);
    else
        line()->setReadOnly(locked);
}

void TextBox::SetPasswordChar(const QString& ch)
{
    passwordChar_ = ch.left(1);
    // What counts is whether a character is set; QLineEdit draws the mask character of its style.
    if (line())
        line()->setEchoMode(passwordChar_.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::SetAlignment(int alignment)
{
    const Qt::Alignment a = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // The multi-line editor has no line(), so the alignment does not reach it.
    if (line())
        line()->setAlignment(a | Qt::AlignVCenter);
}
