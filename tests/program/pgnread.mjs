// Reads a PGN file with chess.js (installed for the chess tests) and prints
// the first game's tags, moves and move comments as JSON:
// {"tags": {...}, "sans": [...], "comments": [...], "games": n}.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [pgnFile, moduleDir] = process.argv.slice(2);
let Chess;
try {
  ({ Chess } = createRequire(moduleDir + '/')('chess.js'));
} catch (error) {
  console.error('chess.js is missing: run scripts/deps.sh (npm ci in tests/chess/pgncheck)');
  process.exit(2);
}
const games = readFileSync(pgnFile, 'utf8').split(/\r?\n(?=\[Event )/);
const chess = new Chess();
try {
  chess.loadPgn(games[0]);
} catch (error) {
  console.error('not readable: ' + error.message);
  process.exit(1);
}
const comments = chess.getComments().map((entry) => entry.comment);
console.log(JSON.stringify({ tags: chess.getHeaders(), sans: chess.history(), comments,
                             games: games.length }));
