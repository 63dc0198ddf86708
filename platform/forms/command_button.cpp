/*
 * Wraps a Qt push button and passes its clicked signal on as Click. The default and cancel roles
 * are not stored here but as one pointer each on the form, so giving a role to one button takes it
 * from the previous holder.
 */
#include "platform/forms/command_button.h"

#include <QPushButton>

#include "platform/forms/form.h"

CommandButton::CommandButton(Container& container, const QString& name, int index)
    : Control(container, new QPushButton(container.clientWidget()), name, index)
{
    // Enter is dealt with by the form through Control::WindowProc, so Qt's own auto-default
    // handling is kept out.
    button()->setAutoDefault(false);
    QObject::connect(button(), &QPushButton::clicked, [this]() { raiseClick(); });
}

QPushButton* CommandButton::button() const
{
    return static_cast<QPushButton*>(widget());
}

QString CommandButton::Caption() const
{
    return button()->text();
}

void CommandButton::SetCaption(const QString& caption)
{
    button()->setText(caption);
}

bool CommandButton::Default() const
{
    return Parent().defaultButton_ == this;
}

void CommandButton::SetDefault(bool isDefault)
{
    Form& f = Parent();
    if (isDefault)
        f.defaultButton_ = this;
    else if (f.defaultButton_ == this)
        f.defaultButton_ = nullptr;
}

bool CommandButton::Cancel() const
{
    return Parent().cancelButton_ == this;
}

void CommandButton::SetCancel(bool isCancel)
{
    Form& f = Parent();
    if (isCancel)
        f.cancelButton_ = this;
    else if (f.cancelButton_ == this)
        f.cancelButton_ = nullptr;
}

void CommandButton::Press()
{
    raiseClick();
}
