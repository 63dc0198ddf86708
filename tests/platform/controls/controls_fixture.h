#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "platform/forms/form.h"
#include "platform/runtime/error.h"
#include "support/form_teardown.h"

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A loaded, shown form in pixel units for one test; unloading the last form
// does not end the test program.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { Forms::SetLastFormUnloadedHandler([] {}); }
    void TearDown() override
    {
        harness::EndFormsTest();
    }
    static void show(Form& form, int width = 400, int height = 300)
    {
        Forms::Load(form);
        form.SetScaleMode(vbPixels);
        form.Move(0, 0, float(width * 15), float(height * 15));
        form.Show();
        settle();
    }
    static void settle() { harness::Settle(); }
    static QImage solid(QColor color, int size = 16)
    {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }
};

// The error number a step raises, 0 when it raises none.
template <class Step>
int errorOf(Step&& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}
