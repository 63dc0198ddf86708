/*
 * Wraps a QCheckBox as a control whose Value maps to Qt's check state. A user's click and a change
 * by SetValue both end in raiseClick, after the new state is in place.
 */
#include "platform/forms/check_box.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "platform/runtime/error.h"

CheckBox::CheckBox(Container& container, const QString& name, int index)
    : Control(container, new QCheckBox(container.clientWidget()), name, index)
{
    box()->setText(name);
    // the user's click: Qt has already changed the state
    QObject::connect(box(), &QCheckBox::clicked, [this]() { raiseClick(); });
}

QCheckBox* CheckBox::box() const
{
    return static_cast<QCheckBox*>(widget());
}

QString CheckBox::Caption() const
{
    return box()->text();
}

void CheckBox::SetCaption(const QString& caption)
{
    box()->setText(caption);
}

int CheckBox::Value() const
{
    switch (box()->checkState()) {
    case Qt::Checked: return vbChecked;
    case Qt::PartiallyChecked: return vbGrayed;
    default: return vbUnchecked;
    }
}

void CheckBox::SetValue(int value)
{
    if (value < vbUnchecked || value > vbGrayed)
        Raise(380, {}, QStringLiteral("Invalid property value"));
    // Setting the Value it already has raises no Click.
    if (value == Value())
        return;
    {
        const QSignalBlocker block(box());
        if (value == vbGrayed)
            box()->setTristate(true);
        box()->setCheckState(value == vbChecked ? Qt::Checked : value == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
        // Leaving grey switches the third state off, so that later clicks go between checked and
        // unchecked only.
        if (value != vbGrayed)
            box()->setTristate(false);
    }
    // Raised outside the block above, so the box's signals work again while the handler runs.
    raiseClick();
}
