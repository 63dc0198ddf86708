/*
 * Shows a caption in a QLabel. The setters store their value first and then call update, which
 * derives the whole look of the widget from the stored fields, so the order in which properties
 * are set does not matter.
 */
#include "platform/forms/label.h"

#include <QLabel>

Label::Label(Container& container, const QString& name, int index)
    : Control(container, new QLabel(container.clientWidget()), name, index, false)
{
    label()->setTextFormat(Qt::PlainText);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption_ = name;
    update();
}

QLabel* Label::label() const
{
    return static_cast<QLabel*>(widget());
}

QString CaptionWithoutMnemonics(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A lone "&" at the very end has nothing to mark and is kept: "A&&B&" gives "A&B&".
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;  // "&&" gives one "&", "&x" gives x
        }
        out += caption.at(i);
    }
    return out;
}

void Label::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Label::SetAlignment(int alignment)
{
    alignment_ = alignment;
    update();
}

void Label::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    update();
}

void Label::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    update();
}

void Label::SetBackStyle(int style)
{
    backStyle_ = style;
    update();
}

void Label::SetUseMnemonic(bool use)
{
    useMnemonic_ = use;
    update();
}

void Label::update()
{
    QLabel* l = label();
    if (!l)
        return;
    QString shown = useMnemonic_ ? CaptionWithoutMnemonics(caption_) : caption_;
    // The pair is replaced first; otherwise "\r\n" would turn into two line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    l->setText(shown);
    const Qt::Alignment h = alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    l->setAlignment(h | Qt::AlignTop);
    l->setWordWrap(wordWrap_);
    // Opaque style paints a background only once the label has a palette of its own.
    l->setAutoFillBackground(backStyle_ == 1 && l->testAttribute(Qt::WA_SetPalette));
    // Comes last because the fitting size depends on the text and wrapping set above.
    if (autoSize_)
        l->adjustSize();
}
