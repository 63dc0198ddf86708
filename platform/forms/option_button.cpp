/*
 * Wraps a Qt radio button and turns its selection into Click. A user's click comes in through Qt's
 * clicked signal; setChecked does not send that signal, so SetValue raises the event itself.
 */
#include "platform/forms/option_button.h"

#include <QRadioButton>
#include <QSignalBlocker>

OptionButton::OptionButton(Container& container, const QString& name, int index)
    : Control(container, new QRadioButton(container.clientWidget()), name, index)
{
    button()->setText(name);
    QObject::connect(button(), &QRadioButton::clicked, [this]() { raiseClick(); });
}

QRadioButton* OptionButton::button() const
{
    return static_cast<QRadioButton*>(widget());
}

QString OptionButton::Caption() const
{
    return button()->text();
}

void OptionButton::SetCaption(const QString& caption)
{
    button()->setText(caption);
}

bool OptionButton::Value() const
{
    return button()->isChecked();
}

void OptionButton::SetValue(bool value)
{
    if (value == Value())
        return;
    QRadioButton* b = button();
    if (value) {
        {
            // The block ends before raiseClick, so handlers run with the button's signals working
            // again.
            const QSignalBlocker block(b);
            b->setChecked(true);
        }
        raiseClick();
        return;
    }
    // clearing the one selected leaves the group without a selection
    const QSignalBlocker block(b);
    // Qt refuses to uncheck the selected button of an exclusive group.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}
