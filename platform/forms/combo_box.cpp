/*
 * Implements a combo box over a Qt widget whose entries sit in an item model handed to
 * ListControl. A choice from the list arrives through Qt's activated signal and typing through
 * textEdited. Both set typed_, which decides whether ListIndex gives the widget's own index or -1.
 * selectSilently and SetText block the widget's signals while they change it.
 */
#include "platform/forms/combo_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "platform/runtime/error.h"

namespace {
class Combo : public QComboBox {
public:
    std::function<void()> dropDown;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Runs before the base class opens the list, so entries added by the handler are already
        // there when it appears.
        if (dropDown)
            dropDown();
        QComboBox::showPopup();
    }
};

QComboBox* makeCombo(QWidget* parent, int style)
{
    auto* c = new Combo(parent);
    c->setEditable(style != vbComboDropdownList);
    // a first entry must not select itself
    c->setPlaceholderText(QStringLiteral(" "));
    // The constructor casts model() back to QStandardItemModel, so the model set here must stay of
    // that type.
    c->setModel(new QStandardItemModel(c));
    // Without this, Enter in the text field would add the typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // Only an editable combo has a line edit; Qt's default limit of 32767 characters would cut
    // longer text.
    if (c->lineEdit())
        c->lineEdit()->setMaxLength(1 << 30);
    c->setCurrentIndex(-1);
    return c;
}
} // namespace

ComboBox::ComboBox(Container& container, const QString& name, int index, int style, bool sorted)
    : ComboBox(container, makeCombo(container.clientWidget(), style), name, index, style, sorted)
{
}

// The widget must come from makeCombo, because it is cast to Combo below. Style 1 is kept as style
// 0.
ComboBox::ComboBox(Container& container, QComboBox* c, const QString& name, int index, int style, bool sorted)
    : ListControl(container, c, static_cast<QStandardItemModel*>(c->model()), name, index, sorted),
      style_(style == vbComboDropdownList ? vbComboDropdownList : vbComboDropdown)
{
    static_cast<Combo*>(c)->dropDown = [this]() { raiseEvent(DropDown); };
    QObject::connect(c, &QComboBox::activated, [this](int) {
        typed_ = false;
        raiseClick();
    });
    if (QLineEdit* e = c->lineEdit()) {
        addInputPart(e);
        QObject::connect(e, &QLineEdit::textEdited, [this](const QString&) {
            typed_ = true;
            raiseEvent(Change);
        });
    }
}

QComboBox* ComboBox::combo() const
{
    return static_cast<QComboBox*>(widget());
}

int ComboBox::ListIndex() const
{
    // Qt keeps its current index while the user edits the text, so typed_ has to override it.
    if (!combo() || typed_)
        return -1;
    return combo()->currentIndex();
}

void ComboBox::selectSilently(int index)
{
    QComboBox* c = combo();
    if (!c)
        return;
    const QSignalBlocker block(c);
    // Read before the index changes, because setCurrentIndex(-1) empties the text field.
    const QString text = c->isEditable() ? c->currentText() : QString();
    if (index < 0 && c->isEditable() && typed_) {
        c->setCurrentIndex(-1);
        c->setEditText(text);  // typed text stays
        return;
    }
    c->setCurrentIndex(index);
    typed_ = false;
}

void ComboBox::Clear()
{
    typed_ = false;
    ListControl::Clear();
    if (QLineEdit* e = combo()->lineEdit()) {
        const QSignalBlocker block(combo());
        e->clear();
    }
}

QString ComboBox::Text() const
{
    return combo() ? combo()->currentText() : QString();
}

void ComboBox::SetText(const QString& text)
{
    QComboBox* c = combo();
    if (!c)
        return;
    if (style_ == vbComboDropdownList) {
        const int i = c->findText(text, Qt::MatchFixedString);  // without regard to case
        if (i < 0)
            Raise(383, {}, QStringLiteral("'Text' property is read-only"));
        SetListIndex(i);
        return;
    }
    if (text == c->currentText())
        return;
    {
        const QSignalBlocker block(c);
        c->setEditText(text);
    }
    // With "Red" at index 0 selected, setting "Blue" leaves Qt's index at 0; the texts differ, so
    // ListIndex becomes -1 even if "Blue" is an entry.
    typed_ = c->currentIndex() < 0 || c->itemText(c->currentIndex()) != text;
    raiseEvent(Change);
}
