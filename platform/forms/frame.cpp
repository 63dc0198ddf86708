#include "platform/forms/frame.h"

#include <QGroupBox>

Frame::Frame(Container& container, const QString& name, int index)
    : Control(container, new QGroupBox(container.clientWidget()), name, index)
{
    // A frame paints its own background, so frames stacked in one place (the
    // pages over a tab strip) hide the ones behind them.
    widget()->setAutoFillBackground(true);
    SetCaption(name);
    takesNoFocus();
}

QGroupBox* Frame::box() const
{
    return static_cast<QGroupBox*>(widget());
}

QString Frame::Caption() const
{
    return caption_;
}

void Frame::SetCaption(const QString& caption)
{
    caption_ = caption;
    box()->setTitle(borderStyle_ ? caption : QString());
}

void Frame::SetBorderStyle(int style)
{
    borderStyle_ = style ? 1 : 0;
    box()->setFlat(!borderStyle_);
    box()->setStyleSheet(borderStyle_ ? QString() : QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }"));
    box()->setTitle(borderStyle_ ? caption_ : QString());
}
