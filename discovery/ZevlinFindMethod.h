// The search methods of the finder manager, as the main dialog's radio buttons choose them.
#pragma once

enum ZevlinFindMethod : int {
    kMethod10Style = 0,   // "1.0 Style": searches nothing
    kMethodNBurn = 1,     // "Find only NetBurn"
    kMethodStm32 = 2,     // "Find only Stm32"
    kMethodAll = 3,       // "Find All": both protocols, one merged list
};
