#pragma once
// The pages of Kelvora's help: a contents page and one page per window, in German, with what
// each control does, its unit and an example. Pages link each other by topic name.
#include <span>

struct HelpTopic {
    const char* name; // topic name, e.g. "T07Optionen"; "Inhalt" is the contents page
    const char* title; // as the contents page names it
    const char* html; // UTF-8
};

std::span<const HelpTopic> HelpTopics();
