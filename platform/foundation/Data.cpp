/*
 * Converts bytes to base64 text and back, three bytes to four characters, through a 24-bit value.
 * The decoder is strict: it takes padded text only and returns nullopt on whitespace or any other
 * character outside the alphabet.
 */
#include <foundation/Data.h>

namespace foundation {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string base64Encoded(const Data& data) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (std::size_t rest = data.size() - i) {
        // One byte 0x4D yields T and Q, then two padding signs; two bytes yield three characters
        // and one sign.
        std::uint32_t v = data[i] << 16;
        if (rest == 2) v |= data[i + 1] << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> base64Decoded(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Data out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int a = sextet(text[i]);
        int b = sextet(text[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        // Padding counts only in the last group; elsewhere sextet returns -1 for it and decoding
        // fails.
        bool pad2 = last && text[i + 2] == '=' && text[i + 3] == '=';
        bool pad1 = last && !pad2 && text[i + 3] == '=';
        int c = pad2 ? 0 : sextet(text[i + 2]);
        int d = (pad1 || pad2) ? 0 : sextet(text[i + 3]);
        if (c < 0 || d < 0) return std::nullopt;
        // TWE= gives 19, 22, 4 and 0, so v is 0x4D6100 and the bytes 0x4D and 0x61 come out.
        std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (!pad2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (!pad1 && !pad2) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

} // namespace foundation
