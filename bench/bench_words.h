#pragma once
// The words of the benchmarks' long texts: theCount paragraphs of about 100 characters of words
// drawn at random (seeded, so every run reads the same text), each ended by theEnd.

#include <iterator>
#include <random>
#include <string>
#include <string_view>

inline std::string MakeBenchParagraphs(int theCount, std::string_view theEnd, unsigned theSeed)
{
    static const char* const kWords[] = {"the", "service", "article", "library", "message", "of", "and", "document",
                                         "design", "a", "folder", "with", "text", "to", "reading", "viewer", "notes",
                                         "members", "in", "discussion", "is", "board", "for", "content"};
    std::mt19937 random(theSeed);
    std::string text;
    for (int paragraph = 0; paragraph < theCount; ++paragraph) {
        std::string line;
        while (line.size() < 95)
            line += std::string(kWords[random() % std::size(kWords)]) + " ";
        line.back() = '.';
        text += line;
        text += theEnd;
    }
    return text;
}
