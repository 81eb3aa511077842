#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Random markup for the differential tests: mixes of markers, tags, entities,
// spans, line breaks and Cyrillic text, drawn from a seeded engine so that a
// failing case can be rebuilt from its seed and index.
class MarkupGenerator {
public:
    explicit MarkupGenerator(unsigned seed) : m_engine(seed) {}

    int number(int low, int high);  // inclusive
    bool chance(int percent);
    QString pick(const QStringList& pool);

    // count tokens from pool, concatenated.
    QString tokens(const QStringList& pool, int maxCount);
    // A piece of text: either a random stretch of text, or a random token.
    QString markerFor(const QString& text, const QStringList& pool);

    // Page fragments for CleanMarkupText: entities, tags, comments, line breaks, words.
    QString pageText(int maxTokens = 30);
    // Text over a small alphabet, so that markers occur often and overlap.
    QString smallAlphabetText(int maxTokens = 24);
    static const QStringList& smallAlphabet();
    // A table the way print forms write one, with random spans, cases, missing
    // closing tags, header cells, nested cells and lines around it.
    QString table();
    // A tall table of well-formed rows whose cells span several rows and
    // columns, so that many merged cells overlap; one row, anywhere, is wider.
    QString tallTable();
    // Tokens of table markup thrown together without any structure.
    QString tableSoup(int maxTokens = 40);
    // A single cell opening tag with random attributes.
    QString cellTag();

private:
    QString spanAttribute(const QString& name);
    QString lineBreak();
    QString cellContent();

    std::mt19937 m_engine;
};
