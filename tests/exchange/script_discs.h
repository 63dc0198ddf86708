/*
 * Supplies a fixed list of fourteen discs, writes them into a catalogue database and helps to
 * check what an export made of them. Discs() gives the texts, AddDiscs() stores them,
 * OutsideCodePage() tells how many discs a Windows-1252 export cannot hold whole, and PageText()
 * turns a page back into plain characters that can be compared with the originals. The inCodePage
 * flags are set by hand, so they must be kept in step with the texts beside them.
 */
#pragma once

// Audio discs named in many scripts, as real collections hold them: the
// exports that can carry any character must keep each one, those bound to
// the code page must keep what it holds and report the rest.

#include "platform/dao/dao.h"
#include "platform/runtime/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace scriptdiscs {

// Reads up to the terminating zero, so a text cannot hold U+0000 itself.
inline QString S(const char16_t* text)
{
    return QString::fromUtf16(text);
}

struct Disc {
    const char* script;
    QString artist;
    QString title;
    QStringList tracks;
    // Covers artist, title and tracks together: one character outside is enough for false, as in
    // the thai disc, whose title is plain ASCII.
    bool inCodePage;  // every text within Windows-1252
};

inline QList<Disc> Discs()
{
    // The windows entry uses characters such as the euro sign, which Windows-1252 has and Latin-1
    // lacks. The combining entry writes its accented letters as a base letter plus a mark; the
    // code page has the single accented letters but not the marks, so its flag is false.
    return {
        {"latin", S(u"Bj\u00f6rk"), S(u"D\u00e9j\u00e0 Vu \u00e0 la Caf\u00e9"), {S(u"J\u00f3ga"), S(u"\u00dcber")}, true},
        {"windows", S(u"\u0160lager \u0152uvre"), S(u"\u20ac 5 \u2013 \u201cquoted\u201d"), {S(u"\u2026and \u017e")}, true},
        {"chinese", S(u"\u5468\u6770\u4f26"), S(u"\u5341\u4e00\u6708\u7684\u8427\u90a6"),
         {S(u"\u591c\u66f2"), S(u"\u84dd\u8272\u98ce\u66b4")}, false},
        {"japanese", S(u"\u5b87\u591a\u7530\u30d2\u30ab\u30eb"), S(u"\u521d\u604b"), {S(u"\u3042\u306a\u305f")}, false},
        {"korean", S(u"\ubc29\ud0c4\uc18c\ub144\ub2e8"), S(u"\ud654\uc591\uc5f0\ud654"), {S(u"\ubd04\ub0a0")}, false},
        {"greek", S(u"\u039c\u03af\u03ba\u03b7\u03c2 \u0398\u03b5\u03bf\u03b4\u03c9\u03c1\u03ac\u03ba\u03b7\u03c2"),
         S(u"Zorba"), {S(u"\u03a3\u03b5\u03c1\u03b5\u03bd\u03ac\u03c4\u03b1")}, false},
        {"cyrillic", S(u"\u041a\u0438\u043d\u043e"), S(u"\u0413\u0440\u0443\u043f\u043f\u0430 \u043a\u0440\u043e\u0432\u0438"),
         {S(u"\u0417\u0432\u0435\u0437\u0434\u0430")}, false},
        {"arabic", S(u"\u0641\u064a\u0631\u0648\u0632"), S(u"\u0643\u064a\u0641\u0643 \u0625\u0646\u062a"),
         {S(u"\u0633\u0623\u0644\u0648\u0646\u064a")}, false},
        {"hebrew", S(u"\u05e2\u05d5\u05de\u05e8 \u05d0\u05d3\u05dd"), S(u"Tel Aviv"), {S(u"\u05e9\u05d9\u05e8")}, false},
        {"vietnamese", S(u"M\u1ef9 T\u00e2m"), S(u"Vi\u1ec7t Nam"), {S(u"\u0110\u00e0n")}, false},
        {"thai", S(u"\u0e18\u0e07\u0e44\u0e0a\u0e22"), S(u"Bird"), {S(u"\u0e23\u0e31\u0e01")}, false},
        {"devanagari", S(u"\u0932\u0924\u093e \u092e\u0902\u0917\u0947\u0936\u0915\u0930"), S(u"Lata"), {S(u"Song")}, false},
        {"beyond the first plane", S(u"Note \U0001F3B5"), S(u"\U00020000 \U0001D11E clef"), {S(u"\U0001F600")}, false},
        {"combining", S(u"Cafe\u0301 Band"), S(u"Plain"), {S(u"n\u0303")}, false},
    };
}

// Adds each disc as an audio title of its own artist (platform 1), with
// disc ids from 7000 and its tracks numbered from 0; a type and kind of
// their own.
inline void AddDiscs(dao::Database& db, const QList<Disc>& discs)
{
    db.Execute("INSERT INTO type (idtype, nmtype, idplatform) VALUES (700, 'World', 1)");
    db.Execute("INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (700, 'Any', 700)");
    int32_t n = 0;
    for (const Disc& d : discs) {
        // Vendor and title share a number: the third disc, n = 2, gets vendor 702, idcd 702 and
        // TitleID 7002. The numbers are fixed, so a second call on the same database would use
        // them again.
        const int32_t vendor = 700 + n;
        const int32_t idcd = 700 + n;
        db.Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (?, ?, 1)",
                   dao::Params{Variant(vendor), Variant(d.artist)});
        db.Execute("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
                   "iddevicetype, rating, TitleID, NumTracks) VALUES (?, ?, 1, ?, 1, 700, 700, 1, 1, 50, ?, ?)",
                   dao::Params{Variant(idcd), Variant(d.title), Variant(vendor), Variant(int32_t(7000 + n)),
                               Variant(int32_t(d.tracks.size()))});
        for (int t = 0; t < d.tracks.size(); ++t)
            db.Execute("INSERT INTO Tracks (idcd, TrackID, TrackName) VALUES (?, ?, ?)",
                       dao::Params{Variant(idcd), Variant(int32_t(t)), Variant(d.tracks[t])});
        ++n;
    }
}

// Counts discs, not characters: 12 for the full list, where only latin and windows are flagged
// true.
inline int OutsideCodePage(const QList<Disc>& discs)
{
    int n = 0;
    for (const Disc& d : discs)
        n += d.inCodePage ? 0 : 1;
    return n;
}

// A page's text as a browser reads it: character references and the five
// escaped markup characters turned back into characters.
inline QString PageText(const QString& page)
{
    QString out;
    for (qsizetype i = 0; i < page.size();) {
        if (page[i] == QLatin1Char('&')) {
            const qsizetype end = page.indexOf(QLatin1Char(';'), i);
            // Without a later semicolon end is -1 and ref stays empty, so ok stays false and the
            // ampersand is copied as it stands.
            const QString ref = end > i ? page.mid(i + 1, end - i - 1) : QString();
            bool ok = false;
            char32_t code = 0;
            if (ref.startsWith(QLatin1String("#x")))
                code = char32_t(ref.mid(2).toUInt(&ok, 16));
            else if (ref.startsWith(QLatin1Char('#')))
                code = char32_t(ref.mid(1).toUInt(&ok, 10));
            static const QList<std::pair<QString, char32_t>> named = {
                {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}};
            for (const auto& [name, c] : named)
                if (ref == name) {
                    code = c;
                    ok = true;
                }
            if (ok) {
                // A code above U+FFFF becomes a surrogate pair, so one reference can add two
                // QChars.
                out += QString::fromUcs4(&code, 1);
                // Steps past the semicolon, so decoded text is not decoded again: an escaped
                // ampersand followed by "lt;" stays those four characters.
                i = end + 1;
                continue;
            }
        }
        out += page[i++];
    }
    return out;
}

} // namespace scriptdiscs
