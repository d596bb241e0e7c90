#include "picture/code_page_converter.h"

CodePageConverter* codePageConverter = nullptr;

std::string CodePageConverter::wideToText(const Bytes&, int, int*) { return {}; }
Bytes CodePageConverter::textToWide(std::string_view, int, int*) { return {}; }
