// Definition tables as attack and bullet definitions give them.
definitions <- {
    pairs = { notifyPlayers = [1, -5, 2], eraseScoretips = [0, -3, 4, 2, 5, 1] },
    none = {},
    nulls = { notifyPlayers = null, eraseScoretips = null },
    floats = { notifyPlayers = [1.9, -2.7, -1, 4, 3, 3] },
    empty = { notifyPlayers = [], eraseScoretips = [7] },
    integer = { notifyPlayers = 3 },
    erasesInteger = { notifyPlayers = [0, 1], eraseScoretips = 3 }
}
