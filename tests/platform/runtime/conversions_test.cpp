/*
 * Pins down how Variant values and texts turn into numbers and back. Conversions that fail raise
 * an RtError, which errorOf() turns into a plain number, so that a table row or a single check can
 * compare it like any other result. The tests move from whole numbers and their limits through
 * Null to the text forms and the lenient Val().
 */
#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives 0 when step ends normally, so 0 means that no error was raised. Exceptions of other types
// pass through and fail the test.
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}

struct WholeCase {
    Variant in;
    int expected;   // the value, or the error number when raises is set
    bool raises;
};

} // namespace

TEST(Conversions, CIntRoundsHalvesToEvenAndChecksRange)
{
    // Rounding comes before the range check: 32767.5 goes to the even 32768, which is too large
    // and raises 6, while 2.5 goes down to 2. Texts are converted as numbers too, so "72.5" also
    // lands on the even 72. An Empty variant counts as 0, but an empty text is a type mismatch
    // (13).
    const WholeCase cases[] = {
        {2.5, 2, false},      {3.5, 4, false},      {-2.5, -2, false},   {-3.5, -4, false},
        {0.5, 0, false},      {1.5, 2, false},      {2.4999, 2, false},  {32767.0, 32767, false},
        {32767.5, 6, true},   {-32768.0, -32768, false}, {-32768.6, 6, true}, {int32_t(40000), 6, true},
        {" 12 ", 12, false},  {"&H7FFF", 32767, false}, {"72.5", 72, false}, {"abc", 13, true},
        {"", 13, true},       {"12abc", 13, true},  {Variant::Null(), 94, true}, {true, -1, false},
        {Variant(), 0, false},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        if (c.raises) {
            EXPECT_EQ(errorOf([&] { CInt(c.in); }), c.expected);
        } else {
            EXPECT_EQ(CInt(c.in), c.expected);
        }
    }
}

TEST(Conversions, ByteAndLongLimits)
{
    EXPECT_EQ(CByte(Variant(255.4)), 255);
    EXPECT_EQ(errorOf([] { CByte(Variant(255.5)); }), rterr::Overflow);
    EXPECT_EQ(errorOf([] { CByte(Variant(int32_t(-1))); }), rterr::Overflow);
    EXPECT_EQ(errorOf([] { CByte("300"); }), rterr::Overflow);
    EXPECT_EQ(CByte(Variant(-0.5)), 0);   // rounds to 0 before the range check

    EXPECT_EQ(CLng(Variant(2147483647.0)), 2147483647);
    EXPECT_EQ(errorOf([] { CLng(Variant(2147483648.0)); }), rterr::Overflow);
    // Eight hex digits fill all 32 bits, which read as signed give -1; four digits stay positive
    // here, so &HFFFF is 65535.
    EXPECT_EQ(CLng("&HFFFFFFFF"), -1);
    EXPECT_EQ(CLng("&HFFFF"), 65535);
    EXPECT_EQ(CLng("&o17"), 15);
    EXPECT_EQ(errorOf([] { CLng("&HZZ"); }), rterr::TypeMismatch);
}

TEST(Conversions, NullNeedsCare)
{
    EXPECT_EQ(errorOf([] { CStr(Variant::Null()); }), 94);
    EXPECT_EQ(errorOf([] { CDbl(Variant::Null()); }), 94);
    EXPECT_EQ(NzText(Variant::Null()), QString());
    EXPECT_TRUE(IsNull(Variant::Null()));
    EXPECT_FALSE(IsNumeric(Variant::Null()));
    EXPECT_TRUE(IsNumeric(" 1e3 "));
    EXPECT_FALSE(IsNumeric("1e3x"));
}

TEST(Conversions, NumbersAsText)
{
    EXPECT_EQ(CStr(Variant(0.5)), "0.5");
    EXPECT_EQ(CStr(Variant(-12.25)), "-12.25");
    EXPECT_EQ(CStr(Variant(1e15)), "1E+15");
    EXPECT_EQ(CStr(Variant(float(0.1f))), "0.1");
    EXPECT_EQ(CStr(Variant(true)), "True");

    // Str() keeps the first place for the sign, a blank for zero and above, and drops the zero
    // before the decimal point, unlike CStr().
    EXPECT_EQ(Str(0), " 0");
    EXPECT_EQ(Str(7), " 7");
    EXPECT_EQ(Str(-7), "-7");
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Str(-0.5), "-.5");
}

TEST(Conversions, ValReadsTheLeadingNumber)
{
    // Val() never raises here: it skips blanks, even between digits, and stops at the first
    // character that cannot continue the number. So "1.2.3" gives 1.2, and "3e" gives 3 because no
    // exponent digits follow.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},          {"12abc", 12},       {" 1 2 3", 123},   {"-4.5e2x", -450},
        {"&H1F", 31},     {"&HFFq", 255},      {"&O17", 15},      {"abc", 0},
        {"1.2.3", 1.2},   {"  +7", 7},         {"3e", 3},         {"1,5", 1},
        {"\t42\n", 42},   {".5", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
}
