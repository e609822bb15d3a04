-- The demo shop's catalogue. `make run` turns this file into the SQLite
-- database data/shop.db, which /lookup/ (trvODBC) and /ora/ (trvOracle,
-- through the data source "shop" of conf/odbc.ini) read:
--   /lookup/abc?T=ITEMS&D=TEXT&I=CODE   ->  Apple basket
--   /ora/pear?T=ITEMS&D=PRICE&I=CODE    ->  2.25
CREATE TABLE ITEMS (
  CODE VARCHAR(20) PRIMARY KEY,
  TEXT VARCHAR(200) NOT NULL,
  PRICE DOUBLE PRECISION,
  STOCK INTEGER,
  ADDED TIMESTAMP,
  NOTE VARCHAR(200)
);
INSERT INTO ITEMS VALUES ('ABC', 'Apple basket', 12.5, 40, '2024-03-04 09:30:00', NULL);
INSERT INTO ITEMS VALUES ('PEAR', 'Pear, Williams', 2.25, 120, '2024-03-04 00:00:00', 'seasonal');
INSERT INTO ITEMS VALUES ('PLUM', 'Plum jam, 250 g', 3.9, 0, '2023-11-20 16:45:10', 'out of stock');
INSERT INTO ITEMS VALUES ('FIG', 'Dried figs', 6, 15, '2024-01-15 00:00:00', NULL);
INSERT INTO ITEMS VALUES ('HONEY', 'Forest honey, 500 g', 8.75, 22, '2024-02-01 11:00:00', 'local');
