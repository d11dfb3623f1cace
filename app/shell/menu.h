#pragma once
// The main window's menu bar as data, and the dispatch of a command to a module window and tab.
#include <optional>
#include <vector>

namespace shell {

enum class ModuleWindow { Tables, Entries, Reports, Statements, Bank, Tools, Declarations, Liasse };

struct MenuItem {
    int command;      // 0 is a separator line
    const char* text; // with its mnemonic: the underlined letter chooses it in its open menu
};

struct MenuGroup {
    const char* title; // with its mnemonic: "&Tables" is opened by Alt+T
    std::vector<MenuItem> items;
};

inline constexpr int kCloseSessionCommand = 99;

const std::vector<MenuGroup>& menuBarLayout();

struct MenuTarget {
    ModuleWindow window;
    int tab; // the command minus the first command of its group
    bool operator==(const MenuTarget&) const = default;
};

// The window and tab a command opens; nullopt for 99 and for unknown commands.
std::optional<MenuTarget> menuTarget(int command);

} // namespace shell
