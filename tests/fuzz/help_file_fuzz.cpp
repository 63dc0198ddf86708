// The help file reader on any text: every topic can be found by its id, and
// the index and the search lead only to topics that exist.

#include "fuzz_support.h"

#include "platform/sys/help_file.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    const HelpDocument doc = HelpDocument::parse(text);
    const int count = int(doc.topics.size());
    const QStringList chapters = doc.chapters();
    for (int i = 0; i < count; ++i) {
        const HelpTopic& topic = doc.topics[i];
        const int found = doc.indexOf(topic.id);
        fuzz::Check(found >= 0 && found <= i && doc.topics[found].id == topic.id, "a topic is found by its id");
        fuzz::Check(topic.chapter.isEmpty() || chapters.contains(topic.chapter), "a topic's chapter is listed");
        (void)topic.html();
        (void)topic.plainText();
    }
    for (const auto& entry : doc.index())
        for (int t : entry.second)
            fuzz::Check(t >= 0 && t < count, "the index leads to topics that exist");
    // words from the text itself, so that the search finds something
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString query = words.mid(0, 3).join(QLatin1Char(' '));
    const QList<int> hits = doc.search(query);
    for (int t : hits)
        fuzz::Check(t >= 0 && t < count, "the search leads to topics that exist");
    fuzz::Check(QSet<int>(hits.begin(), hits.end()).size() == hits.size(), "the search names a topic once");
    return 0;
}
