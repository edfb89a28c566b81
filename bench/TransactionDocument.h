/*
 * Builds one large XML text in memory and offers it both as a string and as an NSData, each made
 * on first use and kept until the process ends. The data is made from the string, so asking for it
 * first builds the string as well. The contents depend only on a running index, so every run works
 * on the same bytes.
 */
#pragma once
// The document the benchmarks work on: a transaction's XML contents at a realistic scale.
#include <cstdio>
#include <string>

#include "platform/Foundation/NSData.h"

namespace vorn_bench {

// Thousands of tasks with attributes, text, dates and nested rich-text notes, about 10 MB.
inline const std::string& transactionDocument() {
    static const std::string document = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                          "<vornix xmlns=\"http://example.com/xmlns/vornix/v2\" app-id=\"com.example.vornix\">\n";
        char buffer[2048];
        // The size is tested before each task, so the text ends less than one task past 10 MiB,
        // plus the closing tag. Task 3, for example, is an insert, not flagged, with 15 minutes
        // and an interval of 4.
        for (int i = 0; xml.size() < 10 * 1024 * 1024; ++i) {
            std::snprintf(
                buffer, sizeof buffer,
                "  <task id=\"t%010d\" op=\"%s\">\n"
                "    <added order=\"%d\">2012-05-17T10:%02d:12.345Z</added>\n"
                "    <modified>2013-01-02T03:04:05.678Z</modified>\n"
                "    <name>Task number %d: call &amp; confirm &lt;appointment&gt; with \xC3\xA9quipe</name>\n"
                "    <context idref=\"c%04d\"/>\n"
                "    <project idref=\"p%04d\"/>\n"
                "    <note>\n"
                "      <text xmlns=\"http://example.com/xmlns/text/v1\">\n"
                "        <p><run><lit>Remember to bring the documents for item %d, and ask about the "
                "schedule for next week.</lit></run></p>\n"
                "        <p><run><style><value key=\"font-weight\">bold</value></style><lit>Important: "
                "%d</lit></run></p>\n"
                "      </text>\n"
                "    </note>\n"
                "    <flagged>%s</flagged>\n"
                "    <estimated-minutes>%d</estimated-minutes>\n"
                "    <repetition-rule>FREQ=WEEKLY;INTERVAL=%d</repetition-rule>\n"
                "  </task>\n",
                i, i % 3 ? "update" : "insert", i, i % 60, i, i % 500, i % 200, i, i, i % 7 ? "false" : "true",
                (i * 5) % 240, 1 + i % 4);
            xml += buffer;
        }
        xml += "</vornix>\n";
        return xml;
    }();
    return document;
}

// The same bytes as data, made once.
inline NSData* transactionData() {
    // leakRef gives up ownership without releasing, so the returned pointer stays valid and
    // callers must not release it.
    static NSData* const data =
        NSData::dataWithBytes_length(transactionDocument().data(), NSUIntegerFromSize(transactionDocument().size()))
            .leakRef();
    return data;
}

}  // namespace vorn_bench
