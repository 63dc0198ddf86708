/*
 * Shows the system's open and save dialogs, turning loose arguments into one dialog record and the
 * record back into the arguments. The short calls drop the template bit and pass to their longer
 * forms, which choose the record's flags; ShowFileDialog does the rest for both directions. While
 * a hooked dialog is open, its messages go from the hook procedure through one remembered object
 * to DialogHook and on to the event sink. Object and sink must therefore be set before the dialog
 * shows, and both are dropped when it returns.
 */
#include "kit/common_dialog_calls.h"

#include <QFileInfo>

#include <algorithm>

#include "platform/forms/file_dialogs.h"

namespace {

constexpr DWORD kRecordSize = 76;
constexpr int32_t kSingleCapacity = 260;
constexpr int32_t kMultiCapacity = 8192;

// One pointer shared by all GCommonDialog objects, because a hook procedure gets no object of its
// own. A second hooked call replaces the first one's entry.
GCommonDialog*& remembered()
{
    static GCommonDialog* object = nullptr;
    return object;
}

QString UpToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// A name padded with NULs to the buffer's capacity; a longer name is kept
// whole, the buffer growing to hold it and its closing NUL.
QString Buffer(const QString& text, int32_t capacity)
{
    // A 5-character name with capacity 260 gets 255 NULs; a 300-character name gets one and makes
    // a buffer of 301.
    return text + QString(std::max<qsizetype>(capacity - text.size(), 1), QChar(0));
}

} // namespace

// "Text|*.txt" becomes Text, NUL, *.txt, NUL, NUL. A colon inside a description also splits it,
// which shifts the pairs after it.
QString ConvertDialogFilter(const QString& filter)
{
    QString converted = filter;
    for (QChar& c : converted)
        if (c == QLatin1Char('|') || c == QLatin1Char(':'))
            c = QChar(0);
    return converted + QChar(0) + QChar(0);
}

// Walks the pairs from the front, since their lengths vary. For "Text|*.txt|All|*.*" and n = 2,
// the first pair ends at the NULs at 4 and 10, so the second starts at 11, ends at 18, and yields
// All, NUL, *.* (7 characters).
QString DialogFilterPart(const QString& converted, int32_t n)
{
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int32_t pair = 1;; ++pair) {
        const qsizetype endDescription = converted.indexOf(QChar(0), start);
        if (endDescription < 0)
            return {};
        const qsizetype endPattern = converted.indexOf(QChar(0), endDescription + 1);
        if (endPattern < 0)
            return {};
        if (pair == n)
            return converted.mid(start, endPattern - start);
        start = endPattern + 1;
        // A NUL where a description should start is the closing one; reading on would take it for
        // an empty description.
        if (start >= converted.size() || converted[start] == QChar(0))
            return {};  // past the last pair
    }
}

GCommonDialog::~GCommonDialog()
{
    // Compares first, so that destroying one object does not cut off another whose hooked dialog
    // is open.
    if (mDialogHook::GetHookObject() == this)
        mDialogHook::ClearHookObject();
}

// The sink gets references to this method's own copies of wParam and lParam, so a handler's
// changes to them do not travel back to the dialog. An Empty result becomes 0 in the hook
// procedure.
Variant GCommonDialog::DialogHook(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DialogEventSink* sink = m_EventSink;
    if (!sink)
        return {};
    switch (msg) {
    case WM_INITDIALOG:
        return Variant(sink->InitDialog(hDlg));
    case WM_DESTROY:
        sink->DialogClose();
        return {};
    case WM_COMMAND:
        sink->WMCommand(hDlg, wParam, lParam);
        return {};
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header)
            return {};
        switch (header->code) {
        case CDN_TYPECHANGE: return Variant(sink->TypeChange(hDlg));
        case CDN_FOLDERCHANGE: return Variant(sink->FolderChange(hDlg));
        case CDN_SELCHANGE: return Variant(sink->FileChange(hDlg));
        case CDN_FILEOK:
            if (!sink->ConfirmOK()) {
                // Refusing OK takes both a nonzero message result and a nonzero return value; with
                // either missing the dialog closes.
                SetDialogMsgResult(hDlg, 1);
                return Variant(int32_t(1));
            }
            SetDialogMsgResult(hDlg, 0);
            return {};
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

bool GCommonDialog::ShowFileDialog(bool save, QString& Filename, QString& FileTitle, bool& ReadOnly,
                                   QString& Filter, int32_t& FilterIndex, const QString& InitDir,
                                   const QString& DlgTitle, const QString& DefaultExt, HWND Owner,
                                   int32_t& flags, uint32_t recordFlags, bool Hook, int32_t hInstance,
                                   int32_t TemplateName, DialogEventSink* EventSink)
{
    m_APIReturn = 0;
    m_ExtendedError = 0;
    OPENFILENAME ofn;
    ofn.lStructSize = kRecordSize;
    // The hook bit goes in only together with a procedure, further down.
    ofn.Flags = recordFlags & ~OFN_ENABLEHOOK;
    ofn.hwndOwner = Owner == -1 ? 0 : Owner;
    ofn.lpstrInitialDir = InitDir;
    ofn.lpstrDefExt = DefaultExt;
    ofn.lpstrTitle = DlgTitle;
    const bool multi = !save && (ofn.Flags & OFN_ALLOWMULTISELECT);
    // Explorer style makes the dialog separate the chosen names with NULs rather than spaces.
    if (multi)
        ofn.Flags |= OFN_EXPLORER;
    if (Hook) {
        // Must come before the dialog is shown: its first messages, WM_INITDIALOG among them,
        // already look the object up.
        mDialogHook::SetHookObject(this);
        ofn.lpfnHook = mDialogHook::FileDialogHookProc;
        // The CDN_ notifications that DialogHook handles are sent only by Explorer-style dialogs.
        ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
        m_EventSink = EventSink;
    }
    // The one bit of the caller's flags that counts here, and only with a positive hInstance.
    if ((uint32_t(flags) & OFN_ENABLETEMPLATE) && hInstance > 0) {
        ofn.hInstance = hInstance;
        ofn.Flags |= OFN_ENABLETEMPLATE;
        ofn.lpTemplateName = TemplateName;
    }
    // Kept in a local because the chosen pair is cut from it after the dialog returns.
    const QString converted = ConvertDialogFilter(Filter);
    ofn.lpstrFilter = converted;
    ofn.nFilterIndex = DWORD(FilterIndex);
    const int32_t capacity = multi ? kMultiCapacity : kSingleCapacity;
    ofn.lpstrFile = Buffer(Filename, capacity);
    // Takes the buffer's real size, which exceeds the capacity when a long name made it grow.
    ofn.nMaxFile = DWORD(ofn.lpstrFile.size());
    ofn.lpstrFileTitle = Buffer(FileTitle, capacity);
    ofn.nMaxFileTitle = DWORD(ofn.lpstrFileTitle.size());

    m_APIReturn = save ? GetSaveFileName(ofn) : GetOpenFileName(ofn);

    m_EventSink = nullptr;
    mDialogHook::ClearHookObject();

    if (m_APIReturn == 1) {
        if (multi) {
            // Kept whole, because cutting at the first NUL would leave just the folder when
            // several files are chosen. FileTitle stays as the caller passed it.
            Filename = ofn.lpstrFile;
        } else {
            Filename = UpToNul(ofn.lpstrFile);
            FileTitle = UpToNul(ofn.lpstrFileTitle);
        }
        flags = int32_t(ofn.Flags);
        FilterIndex = int32_t(ofn.nFilterIndex);
        // The caller's full filter list is replaced by the chosen pair alone, so it must be set
        // again before the next call.
        Filter = DialogFilterPart(converted, FilterIndex);
        if (!save)
            ReadOnly = ofn.Flags & OFN_READONLY;
        return true;
    }
    // ReadOnly is the one result argument left untouched here.
    Filename.clear();
    FileTitle.clear();
    flags = 0;
    FilterIndex = save ? 0 : -1;
    Filter.clear();
    if (m_APIReturn != 0)
        m_ExtendedError = int32_t(CommDlgExtendedError());
    return false;
}

bool GCommonDialog::VBGetOpenFileName2(QString& Filename, QString& FileTitle, bool FileMustExist,
                                       bool MultiSelect, bool& ReadOnly, bool HideReadOnly, QString& Filter,
                                       int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                                       const QString& DefaultExt, HWND Owner, int32_t& flags, bool Hook,
                                       int32_t hInstance, int32_t TemplateName, DialogEventSink* EventSink)
{
    // Only these choices of the caller reach the dialog (and the template bit).
    uint32_t record = 0;
    if (ReadOnly)
        record |= OFN_READONLY;
    if (HideReadOnly)
        record |= OFN_HIDEREADONLY;
    if (FileMustExist)
        record |= OFN_FILEMUSTEXIST;
    if (MultiSelect)
        record |= OFN_ALLOWMULTISELECT;
    return ShowFileDialog(false, Filename, FileTitle, ReadOnly, Filter, FilterIndex, InitDir, DlgTitle,
                          DefaultExt, Owner, flags, record, Hook, hInstance, TemplateName, EventSink);
}

bool GCommonDialog::VBGetOpenFileName(QString& Filename, QString& FileTitle, bool FileMustExist,
                                      bool MultiSelect, bool& ReadOnly, bool HideReadOnly, QString& Filter,
                                      int32_t& FilterIndex, const QString& InitDir, const QString& DlgTitle,
                                      const QString& DefaultExt, HWND Owner, int32_t& flags, bool Hook,
                                      DialogEventSink* EventSink)
{
    // Clears the bit in the caller's variable, so no template is used; the dialog's outcome then
    // overwrites flags anyway.
    flags &= ~int32_t(OFN_ENABLETEMPLATE);
    return VBGetOpenFileName2(Filename, FileTitle, FileMustExist, MultiSelect, ReadOnly, HideReadOnly, Filter,
                              FilterIndex, InitDir, DlgTitle, DefaultExt, Owner, flags, Hook, 0, 0, EventSink);
}

bool GCommonDialog::VBGetSaveFileName2(QString& Filename, QString& FileTitle, bool OverWritePrompt,
                                       QString& Filter, int32_t& FilterIndex, const QString& InitDir,
                                       const QString& DlgTitle, const QString& DefaultExt, HWND Owner,
                                       int32_t& flags, bool Hook, int32_t hInstance, int32_t TemplateName,
                                       DialogEventSink* EventSink)
{
    uint32_t record = OFN_HIDEREADONLY;
    if (OverWritePrompt)
        record |= OFN_OVERWRITEPROMPT;
    // Fills the by-reference parameter; a save never writes to it.
    bool unused = false;
    return ShowFileDialog(true, Filename, FileTitle, unused, Filter, FilterIndex, InitDir, DlgTitle, DefaultExt,
                          Owner, flags, record, Hook, hInstance, TemplateName, EventSink);
}

bool GCommonDialog::VBGetSaveFileName(QString& Filename, QString& FileTitle, bool OverWritePrompt,
                                      QString& Filter, int32_t& FilterIndex, const QString& InitDir,
                                      const QString& DlgTitle, const QString& DefaultExt, HWND Owner,
                                      int32_t& flags, bool Hook, DialogEventSink* EventSink)
{
    flags &= ~int32_t(OFN_ENABLETEMPLATE);
    return VBGetSaveFileName2(Filename, FileTitle, OverWritePrompt, Filter, FilterIndex, InitDir, DlgTitle,
                              DefaultExt, Owner, flags, Hook, 0, 0, EventSink);
}

// For a NUL-separated list only the part before the first NUL counts: "C:/docs", NUL, "a.txt"
// gives "docs".
QString GCommonDialog::VBGetFileTitle(const QString& sFile)
{
    return QFileInfo(UpToNul(sFile)).fileName();
}

namespace mDialogHook {

void SetHookObject(GCommonDialog* object)
{
    remembered() = object;
}

void ClearHookObject()
{
    remembered() = nullptr;
}

GCommonDialog* GetHookObject()
{
    return remembered();
}

// Returning 0 leaves the message to the dialog's own handling.
LRESULT FileDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    GCommonDialog* object = GetHookObject();
    if (!object)
        return 0;
    const Variant result = object->DialogHook(hDlg, msg, wParam, lParam);
    return result.isEmpty() ? 0 : CLng(result);
}

// One procedure per kind of dialog, all alike.
LRESULT PrintDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Forwarding works because the lookup depends on the remembered object, not on the kind of
    // dialog.
    return FileDialogHookProc(hDlg, msg, wParam, lParam);
}

LRESULT PrintSetupHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return FileDialogHookProc(hDlg, msg, wParam, lParam);
}

LRESULT PageSetupHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return FileDialogHookProc(hDlg, msg, wParam, lParam);
}

LRESULT ColorDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return FileDialogHookProc(hDlg, msg, wParam, lParam);
}

LRESULT FontDialogHookProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Whoever installs this procedure must call SetHookObject first, or each message is answered
    // with 0.
    return FileDialogHookProc(hDlg, msg, wParam, lParam);
}

} // namespace mDialogHook
