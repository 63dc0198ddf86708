#pragma once

#include <QString>

// The HTML page of an export: its fixed pieces, written byte for byte, and
// the form a catalogue value takes on it.
namespace htmlpage {

// The page's fixed pieces; Q in the layout is a double quote.
inline const QString kHead = QStringLiteral(
    "<html><head><style TYPE=\"text/css\"><!--.subtitle {margin-top: -42px;margin-left: 145px;margin-right: "
    "10px;font-family: \"font2, Arial\";font-size: 30px;line-height: 35px;text-align: left;color: #C0C040; }"
    ".title {margin-top: 15px;margin-left: 15px;margin-right: 50px;font-family: \"font1, Arial Black\";"
    "font-size: 50px;line-height: 40px;text-align: left;color: #000080; }.para3 {font-family: \"font1, Arial\";"
    "font-size: 22px;font-style: italic;line-height: 25px;text-align: right;color: #000000; }--></style>"
    "<title>Varnek Software Corvale Generated Exportfile</title></head>");
inline const QString kBanner = QStringLiteral(
    "<body BGCOLOR=\"#FFFFC0\" topmargin=\"0\" leftmargin=\"0\" text=\"#777777\"><font face=\"Arial\">"
    "<div align=\"center\"><div class=\"title\" align=\"center\"><p>Corvale</p></div><div class=\"subtitle\" "
    "align=\"center\"><p>Exportfile</p></div><hr align=\"left\" width=\"95%\" noshade size=\"1\" "
    "color=\"#C0C040\"><div align=\"right\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
    "width=\"98%\"><tr><td><small><small><font color=\"#000000\">");
inline const QString kCountTail = QStringLiteral("</font> title(s) in exportfile, ");
inline const QString kRatingHead = QStringLiteral("average rating: <font color=\"#000000\">");
inline const QString kRatingTail = QStringLiteral("</font></small></small>");
inline const QString kPlatformsHead =
    QStringLiteral("<br><small><small>Number of different platforms: <font color=\"#000000\">");
inline const QString kPlatformsTail = QStringLiteral(
    "</font></small></small><BR><BR></td></tr></table></div><hr align=\"left\" width=\"95%\" noshade size=\"1\" "
    "color=\"#C0C040\">");
inline const QString kGroupHead = QStringLiteral(
    "<div align=\"left\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"95%\"><tr><td>"
    "<div class=\"para3\"><p>");
inline const QString kGroupMiddle = QStringLiteral(
    "</p></div></td></tr></table><blockquote><p><font color=\"#000080\" face=\"Arial\"><big>CD title(s):</big>"
    "</font><ul><table width=\"70%\">");
inline const QString kGroupEnd = QStringLiteral(
    "</table></ul></blockquote><hr align=\"left\" width=\"95%\" noshade size=\"1\" color=\"#C0C040\">");
inline const QString kRowStart = QStringLiteral("<tr>");
inline const QString kRowEnd = QStringLiteral("</tr>");
inline const QString kCellStart = QStringLiteral("<td align=\"left\" valign=\"top\"><small>");
inline const QString kCellEnd = QStringLiteral("</small></td>");
inline const QString kPageEnd = QStringLiteral("</font><p></body></html>");

// The head, declaring the code page the page is written in.
QString Head(const QString& codePage);

inline QString Cell(const QString& text)
{
    return kCellStart + text + kCellEnd;
}

// A value as page text: markup characters in the catalogue's texts show as
// themselves and never become part of the page.
QString Escaped(const QString& text);
// The same, and each character the code page lacks written as a numeric
// character reference, so the page shows it as stored.
QString Escaped(const QString& text, const QString& codePage);

} // namespace htmlpage
