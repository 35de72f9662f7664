/*
 * Spells bursts as keysym names, one per strike, in order.
 */
#include "bursts.hpp"

std::vector<std::string> number_row_keysyms(const std::string &digits) {
    std::vector<std::string> keysyms;
    // A digit's X keysym name is the digit itself.
    for (char digit : digits) keysyms.push_back(std::string(1, digit));
    return keysyms;
}

std::vector<std::string> backspaces(int count) {
    // A negative count would turn into a huge size here.
    return std::vector<std::string>(static_cast<size_t>(count), "BackSpace");
}
