/*
 * Runs the Windows common dialogs for colour, font, printing and page setup on Qt's dialogs. Each
 * call loads the caller's structure into a Qt dialog or printer, shows it through RunHooked, and
 * on acceptance writes the answer back and returns TRUE. Print and page setup share ApplyDevMode
 * and ReadDevMode for the DEVMODE part. PrintDlg can also hand out a DC number, which the two DC
 * functions look up and drop.
 */
#include "platform/forms/choose_dialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHash>
#include <QListView>
#include <QStringListModel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Gives the top-level window the owner's widget lies in, or null for a zero or unknown handle,
// which leaves the dialog without a parent.
QWidget* OwnerWidget(HWND owner)
{
    QWidget* w = owner ? WidgetOf(owner) : nullptr;
    return w ? w->window() : nullptr;
}

QColor ColorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF RefOf(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Shows a dialog modally with the hook told of its start and its end.
int RunHooked(QDialog& dialog, const QString& className, bool hooked, const LPCCHOOKPROC& hook)
{
    const HWND hwnd = RegisterWindow(&dialog, className);
    // winId() makes Qt create the native window, so it exists before the hook hears of it. The
    // hook's return value is not used.
    dialog.winId();
    if (hooked && hook)
        hook(hwnd, WM_INITDIALOG, 0, 0);
    const int answer = dialog.exec();
    // The dialog object still lives at this point, so the hook can read its widgets one last time.
    if (hooked && hook)
        hook(hwnd, WM_DESTROY, 0, 0);
    return answer;
}

struct PaperName {
    short paper;
    QPageSize::PageSizeId id;
};
// Serves both directions, so a paper size added here is both applied and read back.
constexpr PaperName kPapers[] = {
    {DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal}, {DMPAPER_A3, QPageSize::A3},
    {DMPAPER_A4, QPageSize::A4},         {DMPAPER_A5, QPageSize::A5},
};

// A paper size missing from kPapers leaves the printer's own; any orientation but landscape counts
// as portrait, and a copy count below 1 becomes 1.
void ApplyDevMode(QPrinter& printer, const DEVMODE& dm)
{
    for (const PaperName& p : kPapers)
        if (p.paper == dm.dmPaperSize)
            printer.setPageSize(QPageSize(p.id));
    printer.setPageOrientation(dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    printer.setCopyCount(std::max<int>(1, dm.dmCopies));
    printer.setCollateCopies(dm.dmCollate == DMCOLLATE_TRUE);
}

// When the chosen paper is not in kPapers, dmPaperSize keeps the value it came in with.
void ReadDevMode(const QPrinter& printer, DEVMODE& dm)
{
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    for (const PaperName& p : kPapers)
        if (p.id == id)
            dm.dmPaperSize = p.paper;
    dm.dmOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                                    : DMORIENT_PORTRAIT;
    dm.dmCopies = short(printer.copyCount());
    dm.dmCollate = printer.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    dm.dmPrintQuality = DMRES_HIGH;
}

// The font dialog refills its size list for every face; each new list is
// cut to the sizes from min to max.
void LimitSizeList(QFontDialog& dialog, int min, int max)
{
    for (QListView* view : dialog.findChildren<QListView*>()) {
        auto* model = qobject_cast<QStringListModel*>(view->model());
        if (!model)
            continue;
        // The size list is known by its entries all being numbers, since the lists of faces and
        // styles hold names. With limits 8 to 12, the entries 6, 8, 10, 12, 14 become 8, 10, 12.
        auto cut = [&dialog, view, model, min, max] {
            const QStringList all = model->stringList();
            QStringList kept;
            for (const QString& entry : all) {
                bool number = false;
                const double size = entry.toDouble(&number);
                if (!number)
                    return;  // not the size list
                if (size >= min && size <= max)
                    kept << entry;
            }
            // This also ends the repetition: setStringList resets the model and so queues another
            // cut, which then finds nothing to remove.
            if (kept.size() == all.size())
                return;
            model->setStringList(kept);
            // the size shown stays the marked one
            const qsizetype row = kept.indexOf(QString::number(dialog.currentFont().pointSize()));
            if (row >= 0)
                view->setCurrentIndex(model->index(int(row)));
        };
        // Queued, so that the dialog finishes its own refill before the list is changed under it.
        QObject::connect(model, &QAbstractItemModel::modelReset, &dialog, cut, Qt::QueuedConnection);
        cut();
    }
}

// Maps each DC number given out by PrintDlg to its printer's name; an entry stays until
// DeletePrinterDC removes it.
QHash<HDC, QString>& printerDCs()
{
    static QHash<HDC, QString> dcs;
    return dcs;
}

} // namespace

BOOL ChooseColor(CHOOSECOLOR& cc)
{
    QColorDialog dialog(OwnerWidget(cc.hwndOwner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Qt keeps one set of custom colours for the whole program, so the caller's 16 are loaded
    // before the dialog is shown.
    if (cc.lpCustColors)
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, ColorOf((*cc.lpCustColors)[size_t(i)]));
    dialog.setCurrentColor((cc.Flags & CC_RGBINIT) ? ColorOf(cc.rgbResult) : QColor(Qt::black));
    const int answer = RunHooked(dialog, QStringLiteral("ColorDialog"), cc.Flags & CC_ENABLEHOOK, cc.lpfnHook);
    // the custom colours are the user's, kept or changed, whatever the answer
    if (cc.lpCustColors)
        for (int i = 0; i < 16; ++i)
            (*cc.lpCustColors)[size_t(i)] = RefOf(QColorDialog::customColor(i));
    // On cancel rgbResult keeps its old value, though the custom colours above have been written
    // back.
    if (answer != QDialog::Accepted)
        return FALSE;
    cc.rgbResult = RefOf(dialog.selectedColor());
    return TRUE;
}

BOOL ChooseFont(CHOOSEFONT& cf)
{
    QFont initial;
    if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
        const LOGFONT& lf = *cf.lpLogFont;
        if (!lf.lfFaceName.isEmpty())
            initial.setFamily(lf.lfFaceName);
        // iPointSize counts tenths of a point, so 125 gives 12.5, and it wins over lfHeight, which
        // is taken as pixels with its sign dropped.
        if (cf.iPointSize > 0)
            initial.setPointSizeF(cf.iPointSize / 10.0);
        else if (lf.lfHeight != 0)
            initial.setPixelSize(std::abs(int(lf.lfHeight)));
        initial.setBold(lf.lfWeight >= FW_BOLD);
        initial.setItalic(lf.lfItalic);
        initial.setUnderline(lf.lfUnderline);
        initial.setStrikeOut(lf.lfStrikeOut);
    }
    // The limit needs the flag, a maximum above 0 and a minimum no greater than it; std::clamp
    // requires that order.
    const bool limit = (cf.Flags & CF_LIMITSIZE) && cf.nSizeMax >= cf.nSizeMin && cf.nSizeMax > 0;
    auto clamp = [&](QFont f) {
        // A font set in pixels has a point size of -1 and passes through unchanged. With limits 8
        // to 24, a size of 30 becomes 24.
        if (limit && f.pointSizeF() > 0)
            f.setPointSizeF(std::clamp(f.pointSizeF(), double(cf.nSizeMin), double(cf.nSizeMax)));
        return f;
    };
    QFontDialog dialog(clamp(initial), OwnerWidget(cf.hwndOwner));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // the size list offers only the allowed sizes; one typed outside them is
    // taken back
    if (limit)
        LimitSizeList(dialog, cf.nSizeMin, cf.nSizeMax);
    if (limit)
        QObject::connect(&dialog, &QFontDialog::currentFontChanged, &dialog, [&dialog, clamp](const QFont& f) {
            // setCurrentFont raises this signal again, but the clamped font then equals its own
            // clamp, so the second call changes nothing.
            const QFont kept = clamp(f);
            if (kept.pointSizeF() != f.pointSizeF())
                dialog.setCurrentFont(kept);
        });
    if (RunHooked(dialog, QStringLiteral("FontDialog"), cf.Flags & CF_ENABLEHOOK, cf.lpfnHook) != QDialog::Accepted)
        return FALSE;
    // Clamped once more, so the result keeps to the limits whatever the dialog returns.
    const QFont chosen = clamp(dialog.selectedFont());
    cf.iPointSize = int(std::lround(chosen.pointSizeF() * 10));
    if (cf.lpLogFont) {
        LOGFONT& lf = *cf.lpLogFont;
        lf.lfFaceName = chosen.family();
        // A negative height means character height in pixels, here at 96 dots per inch: 12 points
        // give 12 * 96 / 72 = 16, stored as -16, while iPointSize gets 120.
        lf.lfHeight = -LONG(std::lround(chosen.pointSizeF() * 96 / 72));
        lf.lfWeight = chosen.bold() ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = chosen.italic();
        lf.lfUnderline = chosen.underline();
        lf.lfStrikeOut = chosen.strikeOut();
    }
    return TRUE;
}

BOOL PrintDlg(PRINTDLG& pd)
{
    QPrinter printer;
    ApplyDevMode(printer, pd.devMode);
    // A copy count in the structure overrides the one ApplyDevMode set; 0 leaves that one in
    // force.
    if (pd.nCopies > 0)
        printer.setCopyCount(pd.nCopies);
    // The flag decides here, replacing what dmCollate set a moment before.
    printer.setCollateCopies(pd.Flags & PD_COLLATE);
    QPrintDialog dialog(&printer, OwnerWidget(pd.hwndOwner));
    dialog.setOption(QAbstractPrintDialog::PrintToFile,
                     !(pd.Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !(pd.Flags & PD_NOSELECTION));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !(pd.Flags & PD_NOPAGENUMS));
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (pd.nMaxPage >= pd.nMinPage && pd.nMaxPage > 0)
        dialog.setMinMax(pd.nMinPage, pd.nMaxPage);
    // If both flags are set, the page range wins over the selection.
    if (pd.Flags & PD_PAGENUMS) {
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        dialog.setFromTo(pd.nFromPage, pd.nToPage);
    } else if (pd.Flags & PD_SELECTION) {
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    }
    const bool setup = pd.Flags & PD_PRINTSETUP;
    // Print setup has its own hook and enabling flag; both must be chosen by the same test.
    const bool hooked = setup ? (pd.Flags & PD_ENABLESETUPHOOK) : (pd.Flags & PD_ENABLEPRINTHOOK);
    if (RunHooked(dialog, QStringLiteral("PrintDialog"), hooked, setup ? pd.lpfnSetupHook : pd.lpfnPrintHook)
        != QDialog::Accepted)
        return FALSE;
    // Cleared only after acceptance, so that these flags then report the user's choice and no
    // longer the caller's request.
    pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = WORD(printer.fromPage());
        pd.nToPage = WORD(printer.toPage());
        break;
    case QAbstractPrintDialog::Selection: pd.Flags |= PD_SELECTION; break;
    default: break;
    }
    if (printer.collateCopies())
        pd.Flags |= PD_COLLATE;
    if (!printer.outputFileName().isEmpty())
        pd.Flags |= PD_PRINTTOFILE;
    ReadDevMode(printer, pd.devMode);
    pd.nCopies = WORD(printer.copyCount());
    if (pd.Flags & PD_RETURNDC) {
        // Raised before use, so the first number is 0x7001 and later calls get new ones. It serves
        // as a key for PrinterNameOfDC.
        static HDC next = 0x7000;
        pd.hDC = ++next;
        printerDCs().insert(pd.hDC, printer.printerName());
    }
    return TRUE;
}

// An unknown or already deleted DC gives an empty name.
QString PrinterNameOfDC(HDC hdc)
{
    return printerDCs().value(hdc);
}

// Returns FALSE when the DC was never given out or is already gone.
BOOL DeletePrinterDC(HDC hdc)
{
    return printerDCs().remove(hdc) ? TRUE : FALSE;
}

BOOL PageSetupDlg(PAGESETUPDLG& psd)
{
    QPrinter printer;
    ApplyDevMode(printer, psd.devMode);
    const bool millimetres = psd.Flags & PSD_INHUNDREDTHSOFMILLIMETERS;
    const QPageLayout::Unit unit = millimetres ? QPageLayout::Millimeter : QPageLayout::Inch;
    // RECT holds whole hundredths of a millimetre or thousandths of an inch: 2540 / 100 is 25.4
    // mm, and 1000 / 1000 is 1 inch.
    const double factor = millimetres ? 100.0 : 1000.0;
    auto marginsOf = [factor](const RECT& r) {
        return QMarginsF(r.left / factor, r.top / factor, r.right / factor, r.bottom / factor);
    };
    QPageLayout layout = printer.pageLayout();
    // Qt reads margins in the layout's current unit, so the unit is set before either set of
    // margins.
    layout.setUnits(unit);
    if (psd.Flags & PSD_MINMARGINS)
        layout.setMinimumMargins(marginsOf(psd.rtMinMargin));
    if (psd.Flags & PSD_MARGINS)
        layout.setMargins(marginsOf(psd.rtMargin));
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, OwnerWidget(psd.hwndOwner));
    // the parts the caller keeps fixed are shown, greyed
    auto disable = [&dialog](std::initializer_list<const char*> names) {
        // The names are those of child widgets inside Qt's dialog; a name that is not found
        // disables nothing and gives no error.
        for (const char* name : names)
            for (QWidget* w : dialog.findChildren<QWidget*>(QString::fromLatin1(name)))
                w->setEnabled(false);
    };
    if (psd.Flags & PSD_DISABLEMARGINS)
        disable({"topMargin", "bottomMargin", "leftMargin", "rightMargin"});
    if (psd.Flags & PSD_DISABLEORIENTATION)
        disable({"portrait", "landscape", "reverseLandscape", "reversePortrait"});
    if (psd.Flags & PSD_DISABLEPAPER)
        disable({"pageSizeCombo", "pageWidth", "pageHeight", "paperSource"});
    if (RunHooked(dialog, QStringLiteral("PageSetupDialog"), psd.Flags & PSD_ENABLEPAGESETUPHOOK,
                  psd.lpfnPageSetupHook)
        != QDialog::Accepted)
        return FALSE;
    // Read in the unit the factor belongs to, so a margin of 0.5 inch goes back as 500. A
    // cancelled dialog returns before this and leaves psd as it was.
    const QMarginsF m = printer.pageLayout().margins(unit);
    psd.rtMargin = RECT{LONG(std::lround(m.left() * factor)), LONG(std::lround(m.top() * factor)),
                        LONG(std::lround(m.right() * factor)), LONG(std::lround(m.bottom() * factor))};
    ReadDevMode(printer, psd.devMode);
    return TRUE;
}
