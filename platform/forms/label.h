#pragma once

#include "platform/forms/control.h"

class QLabel;

// A text on the form. Labels have no window handle; Click comes from the mouse.
// "&x" in the caption marks a mnemonic (shown without the "&"), "&&" shows "&".
class Label : public Control {
public:
    Label(Container& container, const QString& name = {}, int index = -1);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // 0 left, 1 right, 2 centre.
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);
    // Grows or shrinks to fit the caption.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    // 0 transparent, 1 opaque.
    int BackStyle() const { return backStyle_; }
    void SetBackStyle(int style);
    bool UseMnemonic() const { return useMnemonic_; }
    void SetUseMnemonic(bool use);

protected:
    bool clickFromMouse() const override { return true; }

private:
    QLabel* label() const;
    void update();

    QString caption_;
    int alignment_ = 0;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    int backStyle_ = 1;
    bool useMnemonic_ = true;
};

// The text a caption with "&" mnemonics shows.
QString CaptionWithoutMnemonics(const QString& caption);
