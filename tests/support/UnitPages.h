// Web pages as the NetBurner units serve them ("index.html", "aindex.html"), built for tests with the parts
// a test wants present, missing or odd.
#pragma once

#include <optional>
#include <string>

namespace zf::test {

// One input element; a missing value attribute is written without value="...".
struct PageInput {
    std::string name;
    std::optional<std::string> value;
    std::string type = "text";
};

inline std::string InputHtml(const PageInput& in) {
    std::string html = "<input type=\"" + in.type + "\" name=\"" + in.name + "\"";
    if (in.value) html += " value=\"" + *in.value + "\"";
    return html + ">";
}

struct AIndexPage {
    std::optional<std::string> title = "Zevlin DALI Halvoria gateway";
    std::optional<std::string> deviceName = "Hall North";
    std::optional<std::string> check0 = "checked";   // nullopt: no such input; see check0HasValue
    std::optional<std::string> check1 = "checked";
    bool check0HasValue = true;
    bool check1HasValue = true;
    std::optional<std::string> port0 = "23";
    std::optional<std::string> port1 = "24";

    std::string Html() const {
        std::string html = "<html><head>";
        if (title) html += "<title>" + *title + "</title>";
        html += "</head>\r\n<body><h1>Network settings</h1>\r\n<form action=\"aindex.html\" method=\"post\">\r\n";
        if (deviceName) html += "Name: " + InputHtml({"v01DeviceName", deviceName}) + "<br>\r\n";
        if (check0) html += InputHtml({"v08ListenCheck0", check0HasValue ? check0 : std::nullopt, "checkbox"}) + " Port 0<br>\r\n";
        if (check1) html += InputHtml({"v09ListenCheck1", check1HasValue ? check1 : std::nullopt, "checkbox"}) + " Port 1<br>\r\n";
        if (port0) html += "Port 0: " + InputHtml({"v10ListenPort0", port0}) + "<br>\r\n";
        if (port1) html += "Port 1: " + InputHtml({"v11ListenPort1", port1}) + "<br>\r\n";
        return html + "<input type=\"submit\" value=\"Save\"></form></body></html>\r\n";
    }
};

inline std::string IndexPageHtml(const std::string& title, const std::string& deviceName) {
    return "<html><head><title>" + title + "</title></head>\r\n<body><form>\r\nDevice: " +
           InputHtml({"v01DeviceName", deviceName}) + "\r\n</form></body></html>\r\n";
}

}  // namespace zf::test
