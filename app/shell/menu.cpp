/*
 * Describes the menu bar and maps its command numbers to module windows. Numbers are grouped by
 * menu, and menuTarget turns one into its module window and a tab equal to its offset from the
 * first number of its range; a new item therefore needs both a layout entry and a range that
 * covers it.
 */
#include "shell/menu.h"

namespace shell {

const std::vector<MenuGroup>& menuBarLayout() {
    // Built on the first call and returned by reference afterwards. Each entry is a command number
    // and its text, where & marks the mnemonic letter; a command of 0 with no text is a separator.
    static const std::vector<MenuGroup> layout = {
        {"&Tables",
         {{1, "Table des &journaux"},
          {2, "&Plan Comptable Général (Comptes du bilan)"},
          {3, "Table des &sous-comptes"}}},
        {"&Imputations",
         {{10, "&Saisie des écritures"},
          {11, "&Consultation des écritures"},
          {0, nullptr},
          {12, "Contrôle des soldes (par &journal)"},
          {13, "Contrôle des soldes (par &folio)"},
          {0, nullptr},
          {14, "&Validation des folios"},
          {15, "&Lettrage"}}},
        {"&Rapports et journaux",
         {{20, "Journal &auxiliaire"},
          {21, "Journal &centralisé"},
          {22, "&Grand livre"},
          {23, "&Balance générale"},
          {24, "Balance par c&lasse"},
          {0, nullptr},
          {25, "Balance âgée des &tiers"},
          {26, "E&xtrait de compte"},
          {27, "&Rapport de lettrage"}}},
        {"Tableaux du &bilan",
         {{30, "Bilan &actif"},
          {31, "Bilan &passif"},
          {32, "&Compte de résultat"},
          {33, "Tableau des &flux de trésorerie (m.directe)"},
          {34, "É&tat de variation des capitaux propres"},
          {0, nullptr},
          {35, "É&volution des immobilisations et des actifs financiers non courants"},
          {36, "Tableau des a&mortissements"},
          {37, "Tableau des pertes de valeur sur &immobilisations et autres actifs non circulants"},
          {38, "Tableau des pa&rticipations (filiales et entités associées)"},
          {39, "Tableau des pr&ovisions"},
          {40, "Tableau des éc&héances des créances et dettes à la clôture de l'exercice"},
          {41, "Tableau des pertes de valeur sur actifs co&urants"},
          {42, "Tableau de compte de résultat &global"},
          {43, "Tableau des variations du &nombre d'actions et résultats par action"},
          {44, "Tableau des effectifs et &salaires"}}},
        {"B&anque",
         {{50, "&Relevés"},
          {51, "R&approchement"},
          {52, "É&tat de rapprochement"},
          {0, nullptr},
          {53, "&Profils d'import"},
          {54, "Rè&gles d'écritures"}}},
        {"&Déclarations",
         {{60, "&G50 (déclaration mensuelle)"},
          {61, "État des &fournisseurs"},
          {62, "État &clients (104)"},
          {65, "&Liasse fiscale"}}},
        {"&Paramètres",
         {{80, "&Sauvegarde de l'exercice en cours"},
          {81, "&Restauration d'un exercice sauvegardé"},
          {0, nullptr},
          {82, "&Clôture de l'exercice"},
          {86, "Reprise d'une &balance de clôture"},
          {0, nullptr},
          {83, "&Initialisation de la base de données"},
          {0, nullptr},
          {84, "I&dentité de la société"},
          {85, "Clôture de &période et contrôle d'intégrité"},
          {87, "Déc&larations"},
          {0, nullptr},
          {kCloseSessionCommand, "&Fermer la session"}}},
    };
    return layout;
}

std::optional<MenuTarget> menuTarget(int command) {
    struct Range {
        int first, last;
        ModuleWindow window;
    };
    // Worked numbers: 23 gives Reports tab 3, 65 gives Liasse tab 0, 86 gives Tools tab 6; 63, 64
    // and 0 fall in no range and give nothing.
    static constexpr Range ranges[] = {
        {1, 3, ModuleWindow::Tables},    {10, 15, ModuleWindow::Entries},
        {20, 27, ModuleWindow::Reports}, {30, 44, ModuleWindow::Statements},
        {50, 54, ModuleWindow::Bank},    {60, 62, ModuleWindow::Declarations},
        {65, 65, ModuleWindow::Liasse},  {80, 86, ModuleWindow::Tools},
    };
    // « Paramètres › Déclarations » opens the declarations window on its settings.
    if (command == 87) return MenuTarget{ModuleWindow::Declarations, 3};
    // 87 lies outside every range, hence its own case above.
    for (const Range& r : ranges)
        if (command >= r.first && command <= r.last) return MenuTarget{r.window, command - r.first};
    // Any number outside the ranges yields no target, and MainWindow::runCommand then does
    // nothing.
    return std::nullopt;
}

} // namespace shell
