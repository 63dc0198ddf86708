// The catalogue header reader on any first page, and on a valid header with
// its fields after the format tag overwritten by the input.

#include "fuzz_support.h"

#include "platform/dao/file_header.h"

using dao::detail::CheckHeader;
using dao::detail::HeaderState;

namespace {
const QString kPassword = QStringLiteral("secret");
QByteArray gValid;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Built once and only copied afterwards, so each input damages the same header. The two checks
    // below prove the starting point before any input runs.
    gValid = dao::detail::MakeHeader(kPassword);
    fuzz::Check(CheckHeader(gValid, kPassword) == HeaderState::Valid, "a fresh header opens with its password");
    fuzz::Check(CheckHeader(gValid, QStringLiteral("other")) == HeaderState::WrongPassword,
                "a fresh header refuses another password");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    QByteArray pages[2] = {input, gValid};
    // The first 36 bytes stay valid, so the input reaches the checks behind them. Ten bytes of
    // input overwrite offsets 36 to 45 and leave the rest. Longer input is inserted whole and
    // makes the page grow, which is why it is cut back next.
    pages[1].replace(36, qMin<qsizetype>(input.size(), dao::detail::HeaderSize - 36), input);
    pages[1].truncate(dao::detail::HeaderSize);
    for (const QByteArray& page : pages) {
        const HeaderState open = CheckHeader(page, QString());
        const HeaderState withPassword = CheckHeader(page, kPassword);
        if (open == HeaderState::Valid)
            fuzz::Check(withPassword == HeaderState::Valid, "a file without a password accepts any");
        // Both calls see the same page, so a differing answer would mean the password had
        // influenced the recognition of the format.
        if (open == HeaderState::NotThisFormat)
            fuzz::Check(withPassword == HeaderState::NotThisFormat, "the format does not depend on the password");
        if (page.size() < dao::detail::HeaderSize)
            fuzz::Check(open == HeaderState::NotThisFormat, "a short page is not a catalogue");
    }
    return 0;
}
