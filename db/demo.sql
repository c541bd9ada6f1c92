/* Demo store for development, screenshots and tests: a small grocery with
   its users, product groups, about fifty products, customers and suppliers,
   and a few documents in each state. Run after schema.sql on the same new
   database (the attachment must use the UTF8 character set).

   Facts the tests and the demo walk-through lean on:
   - users ADMIN / 1234 and AYSE / 5678;
   - every barcode is an EAN-13 with a 869 prefix; products 1, 6, 37, 40
     and 47 also carry a second barcode (OBRK2);
   - product 1 "SİYAH ÇAY 1 KG" (8694602001019) has a stock of 40:
     initial 20, purchase +24, sale -3, correction -1; its "sayım" row of
     38 is not a stock movement and must not be added;
   - product 24 "KREMALI BİSKÜVİ" is passive ("P");
   - products 51 to 53 have no stock movements at all (stock 0);
   - firm 1 "ALİ'NİN BAKKALI" (apostrophe, 10 % standing discount) has a
     closed sale 1 (totals written, its stock and account movements
     posted), an open sale 2 with three lines (one of the passive product)
     and a cash payment of 500;
   - sale 3 is open and empty, for firm 2 "YILDIZ MARKET";
   - purchase invoice 1 is closed and its "alış" movements carry the same
     document number and id ("1"/"1") as sale 1's "satış" movements;
     purchase invoice 2 is open;
   - ids are given explicitly; the generators are moved past them at the
     end so that rows inserted without an id get fresh ones. */

/* ---------------------------------------------------------------- users */

insert into kul (kulid, kulad, kulsifre, kuladi, kulsoyadi, kulbirim, kulekran, kulekranyetki, cariekran, cariekranyetki, urunekran, urunekranyetki, stokekran, stokekranyetki, satisekran, satisekranyetki, ceksenetekran, ceksenetekranyetki, kasaekran, kasaekranyetki, raporekran, raporekranyetki, parsatekran, parsatekranyetki) values (1, 'ADMIN', '1234', 'Mehmet', 'Öztürk', 'Yönetim', 'E', '1', 'E', '1', 'E', '1', 'E', '1', 'E', '1', 'E', '1', 'E', '1', 'E', '1', 'E', '1');
insert into kul (kulid, kulad, kulsifre, kuladi, kulsoyadi, kulbirim, kulekran, kulekranyetki, cariekran, cariekranyetki, urunekran, urunekranyetki, stokekran, stokekranyetki, satisekran, satisekranyetki, ceksenetekran, ceksenetekranyetki, kasaekran, kasaekranyetki, raporekran, raporekranyetki, parsatekran, parsatekranyetki) values (2, 'AYSE', '5678', 'Ayşe', 'Çelik', 'Satış', 'E', '2', 'E', '2', 'E', '2', 'H', '0', 'E', '2', 'H', '0', 'H', '0', 'H', '0', 'E', '2');

/* ------------------------------------------------------- product groups */

insert into urungrup (ugid, ugrupno, ugrupadi) values (1, 'GRUP1', 'GIDA');
insert into urungrup (ugid, ugrupno, ugrupadi) values (2, 'GRUP1', 'İÇECEK');
insert into urungrup (ugid, ugrupno, ugrupadi) values (3, 'GRUP1', 'TEMİZLİK');
insert into urungrup (ugid, ugrupno, ugrupadi) values (4, 'GRUP1', 'KİŞİSEL');
insert into urungrup (ugid, ugrupno, ugrupadi) values (5, 'GRUP1', 'KIRTASİYE');
insert into urungrup (ugid, ugrupno, ugrupadi) values (6, 'GRUP2', 'KURU GIDA');
insert into urungrup (ugid, ugrupno, ugrupadi) values (7, 'GRUP2', 'ŞEKERLEME');
insert into urungrup (ugid, ugrupno, ugrupadi) values (8, 'GRUP2', 'SÜT ÜRÜNÜ');
insert into urungrup (ugid, ugrupno, ugrupadi) values (9, 'GRUP2', 'KAHVALTI');
insert into urungrup (ugid, ugrupno, ugrupadi) values (10, 'GRUP2', 'ÇAY KAHVE');
insert into urungrup (ugid, ugrupno, ugrupadi) values (11, 'GRUP2', 'SU');
insert into urungrup (ugid, ugrupno, ugrupadi) values (12, 'GRUP2', 'MEŞRUBAT');
insert into urungrup (ugid, ugrupno, ugrupadi) values (13, 'GRUP2', 'DETERJAN');
insert into urungrup (ugid, ugrupno, ugrupadi) values (14, 'GRUP2', 'KAĞIT');
insert into urungrup (ugid, ugrupno, ugrupadi) values (15, 'GRUP2', 'BAKIM');
insert into urungrup (ugid, ugrupno, ugrupadi) values (16, 'GRUP2', 'DEFTER');
insert into urungrup (ugid, ugrupno, ugrupadi) values (17, 'GRUP2', 'KALEM');
insert into urungrup (ugid, ugrupno, ugrupadi) values (18, 'GRUP3', 'REYON 1');
insert into urungrup (ugid, ugrupno, ugrupadi) values (19, 'GRUP3', 'REYON 2');
insert into urungrup (ugid, ugrupno, ugrupadi) values (20, 'GRUP3', 'REYON 3');
insert into urungrup (ugid, ugrupno, ugrupadi) values (21, 'GRUP3', 'REYON 4');
insert into urungrup (ugid, ugrupno, ugrupadi) values (22, 'GRUP3', 'REYON 5');
insert into urungrup (ugid, ugrupno, ugrupadi) values (23, 'GRUP3', 'REYON 6');
insert into urungrup (ugid, ugrupno, ugrupadi) values (24, 'GRUP3', 'KASA');

/* ------------------------------------------------------------- products */

insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (1, 'U0001', '8694602001019', '8699602005012', 'SİYAH ÇAY 1 KG', 'PAKET', 98.5, 129.9, 'İÇECEK', 'ÇAY KAHVE', 'REYON 2', 'DOĞAN İÇECEK DAĞITIM', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (2, 'U0002', '8694602001026', null, 'BERGAMOTLU ÇAY 500 G', 'PAKET', 52, 69.9, 'İÇECEK', 'ÇAY KAHVE', 'REYON 2', 'DOĞAN İÇECEK DAĞITIM', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (3, 'U0003', '8694602001033', null, 'TÜRK KAHVESİ 100 G', 'PAKET', 38, 52.5, 'İÇECEK', 'ÇAY KAHVE', 'REYON 2', 'DOĞAN İÇECEK DAĞITIM', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (4, 'U0004', '8694602001040', null, 'GRANÜL KAHVE 200 G', 'ADET', 110, 149.9, 'İÇECEK', 'ÇAY KAHVE', 'REYON 2', 'DOĞAN İÇECEK DAĞITIM', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (5, 'U0005', '8694602001057', null, 'YEŞİL ÇAY 20''Lİ SÜZEN POŞET', 'PAKET', 24, 34.9, 'İÇECEK', 'ÇAY KAHVE', 'REYON 2', 'DOĞAN İÇECEK DAĞITIM', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (6, 'U0006', '8694501001066', '8699501005069', 'TOZ ŞEKER 5 KG', 'PAKET', 120, 154.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (7, 'U0007', '8694501001073', null, 'KÜP ŞEKER 1 KG', 'PAKET', 34, 45.5, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (8, 'U0008', '8694501001080', null, 'BALDO PİRİNÇ 2,5 KG', 'PAKET', 115, 149.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (9, 'U0009', '8694501001097', null, 'KIRMIZI MERCİMEK 1 KG', 'PAKET', 42, 56.75, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (10, 'U0010', '8694501001103', null, 'NOHUT 1 KG', 'PAKET', 48, 62.5, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (11, 'U0011', '8694501001110', null, 'KURU FASULYE 1 KG', 'PAKET', 58, 74.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (12, 'U0012', '8694501001127', null, 'PİLAVLIK BULGUR 1 KG', 'PAKET', 22, 29.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (13, 'U0013', '8694501001134', null, 'BURGU MAKARNA 500 G', 'PAKET', 11.5, 16.25, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (14, 'U0014', '8694501001141', null, 'SPAGETTİ MAKARNA 500 G', 'PAKET', 11.5, 16.25, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (15, 'U0015', '8694501001158', null, 'AYÇİÇEK YAĞI 5 LT', 'ADET', 245, 299.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (16, 'U0016', '8694501001165', null, 'SIZMA ZEYTİNYAĞI 1 LT', 'ADET', 210, 269, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (17, 'U0017', '8694501001172', null, 'BUĞDAY UNU 5 KG', 'PAKET', 85, 109.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (18, 'U0018', '8694501001189', null, 'İYOTLU TUZ 750 G', 'PAKET', 8, 12.5, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (19, 'U0019', '8694501001196', null, 'DOMATES SALÇASI 830 G', 'ADET', 44, 58.9, 'GIDA', 'KURU GIDA', 'REYON 1', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (20, 'U0020', '8694501001202', null, 'ÇİKOLATALI GOFRET', 'ADET', 4.2, 7.5, 'GIDA', 'ŞEKERLEME', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (21, 'U0021', '8694501001219', null, 'SÜTLÜ ÇİKOLATA 80 G', 'ADET', 18, 27.5, 'GIDA', 'ŞEKERLEME', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (22, 'U0022', '8694501001226', null, 'FINDIKLI ÇİKOLATA 80 G', 'ADET', 21, 32, 'GIDA', 'ŞEKERLEME', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (23, 'U0023', '8694501001233', null, 'KAKAOLU BİSKÜVİ', 'ADET', 6.5, 10, 'GIDA', 'ŞEKERLEME', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (24, 'U0024', '8694501001240', null, 'KREMALI BİSKÜVİ', 'ADET', 5.75, 9, 'GIDA', 'ŞEKERLEME', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 10, 0, 30, 5, 100, 'P', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (25, 'U0025', '8694501001257', null, 'GÜLLÜ LOKUM 500 G', 'KUTU', 65, 89.9, 'GIDA', 'ŞEKERLEME', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 10, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (26, 'U0026', '8694703001260', null, 'TAM YAĞLI SÜT 1 LT', 'ADET', 24, 31.5, 'GIDA', 'SÜT ÜRÜNÜ', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (27, 'U0027', '8694703001277', null, 'AYRAN 200 ML', 'ADET', 5, 7.25, 'GIDA', 'SÜT ÜRÜNÜ', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (28, 'U0028', '8694703001284', null, 'BEYAZ PEYNİR 500 G', 'ADET', 95, 124.9, 'GIDA', 'SÜT ÜRÜNÜ', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (29, 'U0029', '8694703001291', null, 'KAŞAR PEYNİRİ 400 G', 'ADET', 118, 154.5, 'GIDA', 'SÜT ÜRÜNÜ', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (30, 'U0030', '8694703001307', null, 'SÜZME YOĞURT 1 KG', 'ADET', 48, 64.9, 'GIDA', 'SÜT ÜRÜNÜ', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (31, 'U0031', '8694703001314', null, 'TEREYAĞI 250 G', 'ADET', 82, 109, 'GIDA', 'SÜT ÜRÜNÜ', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (32, 'U0032', '8694703001321', null, 'YUMURTA 30''LU', 'KOLİ', 105, 134.9, 'GIDA', 'KAHVALTI', 'REYON 4', 'ÇAMLICA SÜT ÜRÜNLERİ', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (33, 'U0033', '8694501001332', null, 'SİYAH ZEYTİN 1 KG', 'PAKET', 135, 174.9, 'GIDA', 'KAHVALTI', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (34, 'U0034', '8694501001349', null, 'ÇİÇEK BALI 850 G', 'ADET', 190, 244.9, 'GIDA', 'KAHVALTI', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (35, 'U0035', '8694501001356', null, 'VİŞNE REÇELİ 380 G', 'ADET', 36, 48.75, 'GIDA', 'KAHVALTI', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (36, 'U0036', '8694501001363', null, 'KAKAOLU FINDIK KREMASI 350 G', 'ADET', 62, 84.9, 'GIDA', 'KAHVALTI', 'REYON 3', 'ÖZ GIDA TOPTAN', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (37, 'U0037', '8694602001378', '8699602005371', 'DOĞAL KAYNAK SUYU 0,5 LT', 'ADET', 2.5, 5, 'İÇECEK', 'SU', 'REYON 5', 'DOĞAN İÇECEK DAĞITIM', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (38, 'U0038', '8694602001385', null, 'DOĞAL KAYNAK SUYU 5 LT', 'ADET', 14, 22.5, 'İÇECEK', 'SU', 'REYON 5', 'DOĞAN İÇECEK DAĞITIM', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (39, 'U0039', '8694602001392', null, 'MADEN SUYU 200 ML', 'ADET', 4, 7, 'İÇECEK', 'SU', 'REYON 5', 'DOĞAN İÇECEK DAĞITIM', 'E', 1, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (40, 'U0040', '8694602001408', '8699602005401', 'KOLA 1 LT', 'ADET', 22, 32.5, 'İÇECEK', 'MEŞRUBAT', 'REYON 5', 'DOĞAN İÇECEK DAĞITIM', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (41, 'U0041', '8694602001415', null, 'PORTAKALLI GAZOZ 1 LT', 'ADET', 17, 26, 'İÇECEK', 'MEŞRUBAT', 'REYON 5', 'DOĞAN İÇECEK DAĞITIM', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (42, 'U0042', '8694602001422', null, 'ŞEFTALİ MEYVE SUYU 1 LT', 'ADET', 26, 37.9, 'İÇECEK', 'MEŞRUBAT', 'REYON 5', 'DOĞAN İÇECEK DAĞITIM', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (43, 'U0043', '8694804001435', null, 'BULAŞIK DETERJANI 750 ML', 'ADET', 38, 54.9, 'TEMİZLİK', 'DETERJAN', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (44, 'U0044', '8694804001442', null, 'TOZ ÇAMAŞIR DETERJANI 4 KG', 'ADET', 210, 279, 'TEMİZLİK', 'DETERJAN', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (45, 'U0045', '8694804001459', null, 'YÜZEY TEMİZLEYİCİ 1 LT', 'ADET', 34, 47.5, 'TEMİZLİK', 'DETERJAN', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (46, 'U0046', '8694804001466', null, 'ÇAMAŞIR SUYU 2 LT', 'ADET', 28, 39.9, 'TEMİZLİK', 'DETERJAN', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (47, 'U0047', '8694804001473', '8699804005476', 'TUVALET KAĞIDI 12''Lİ', 'PAKET', 95, 129, 'TEMİZLİK', 'KAĞIT', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (48, 'U0048', '8694804001480', null, 'KAĞIT HAVLU 6''LI', 'PAKET', 72, 99.9, 'TEMİZLİK', 'KAĞIT', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (49, 'U0049', '8694804001497', null, 'SIVI SABUN 1 LT', 'ADET', 42, 59.9, 'KİŞİSEL', 'BAKIM', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (50, 'U0050', '8694804001503', null, 'ŞAMPUAN 500 ML', 'ADET', 68, 94.5, 'KİŞİSEL', 'BAKIM', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (51, 'U0051', '8694804001510', null, 'DİŞ MACUNU 75 ML', 'ADET', 39, 54, 'KİŞİSEL', 'BAKIM', 'REYON 6', 'EGE TEMİZLİK PAZARLAMA', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (52, 'U0052', '8694501001523', null, 'ÇİZGİLİ DEFTER A4', 'ADET', 22, 32, 'KIRTASİYE', 'DEFTER', 'KASA', 'ÖZ GIDA TOPTAN', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');
insert into urunler (uid, ukod, ubarkod, obrk2, uad, ubirim, usonalfiyat, usonsatfiy, ugrup1, ugrup2, ugrup3, ufirma, ukdvdahilmi, ukdvmatrah, uotv, ukarmarji, udepoaltsinir, udepoustsinir, uakpas, ustkgtar) values (53, 'U0053', '8694501001530', null, 'TÜKENMEZ KALEM MAVİ', 'ADET', 6, 10, 'KIRTASİYE', 'KALEM', 'KASA', 'ÖZ GIDA TOPTAN', 'E', 20, 0, 30, 5, 100, 'A', '2025-01-02');

/* ------------------------------------------------- current accounts */

insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (1, 'MÜŞTERİ', 'ALİ''NİN BAKKALI', 'Ali', 'Kaya', 'Cumhuriyet Mah. Lale Sok. 12', 'Çankaya', 'ANKARA', '0312 441 2233', '0532 611 4455', null, 'Çankaya', '4810023311', 'Ali Kaya', 'Haftada iki kez teslimat', 20000, 10, 'alinin.bakkali@ornek.com.tr');
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (2, 'MÜŞTERİ', 'YILDIZ MARKET', 'Zeynep', 'Yıldız', 'Atatürk Cad. No: 45', 'Kadıköy', 'İSTANBUL', '0216 330 1020', '0533 720 1122', '0216 330 1021', 'Kadıköy', '9930012345', 'Zeynep Yıldız', null, 50000, 5, 'yildizmarket@ornek.com.tr');
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (3, 'MÜŞTERİ', 'PARK KAFE', 'Emre', 'Şahin', 'Gazi Bulvarı 7/B', 'Konak', 'İZMİR', '0232 425 6677', '0544 310 8899', null, 'Konak', '3310098765', 'Emre Şahin', null, 10000, 0, null);
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (4, 'MÜŞTERİ', 'PARLAK TEMİZLİK LTD.', 'Gül', 'Arslan', 'Sanayi Sit. 3. Blok No: 8', 'Nilüfer', 'BURSA', '0224 443 5566', null, '0224 443 5567', 'Nilüfer', '7120034567', 'Gül Arslan', 'Ay sonu ödeme', 30000, 3, 'info@parlaktemizlik.com.tr');
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (5, 'TEDARİKÇİ', 'ÖZ GIDA TOPTAN', 'Hasan', 'Öz', 'Hal Yolu Cad. 112', 'Yenimahalle', 'ANKARA', '0312 397 1000', '0532 100 2030', '0312 397 1001', 'Ostim', '6520011223', 'Hasan Öz', null, null, 0, 'siparis@ozgida.com.tr');
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (6, 'TEDARİKÇİ', 'DOĞAN İÇECEK DAĞITIM', 'Murat', 'Doğan', 'Organize San. 2. Cad. 5', 'Sincan', 'ANKARA', '0312 269 4040', '0535 404 5050', null, 'Sincan', '2990045678', 'Murat Doğan', null, null, 0, null);
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (7, 'TEDARİKÇİ', 'ÇAMLICA SÜT ÜRÜNLERİ', 'İbrahim', 'Çam', 'Köy Yolu Üzeri 3', 'Gölbaşı', 'ANKARA', '0312 484 7070', null, null, 'Gölbaşı', '1180067890', 'İbrahim Çam', 'Soğuk zincir', null, 0, null);
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (8, 'MÜŞTERİ', 'ŞAHİN KIRTASİYE', null, null, null, null, null, null, null, null, null, null, null, null, null, 0, null);
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (9, 'MÜŞTERİ', 'PEŞİN MÜŞTERİ', null, null, null, null, null, null, null, null, null, null, null, 'Perakende satışlar', null, 0, null);
insert into cari (cid, ctip, cfirmaadi, cadi, csoyadi, cadres, cilce, cil, ctel, ccep, cfax, cvergidaire, cvergino, cyetkili, cnot, crisklimit, ciskonto, ceposta) values (10, 'TEDARİKÇİ', 'EGE TEMİZLİK PAZARLAMA', 'Deniz', 'Ege', '1203 Sok. No: 14', 'Bornova', 'İZMİR', '0232 462 3030', '0536 303 4040', null, 'Bornova', '5540078901', 'Deniz Ege', null, null, 0, null);

/* ------------------------------------------------ purchase price history */

insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (1, 1, 'U0001', 'SİYAH ÇAY 1 KG', 'DOĞAN İÇECEK DAĞITIM', 89, 119.9, 'E', '2024-11-05', null);
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (2, 1, 'U0001', 'SİYAH ÇAY 1 KG', 'ÖZ GIDA TOPTAN', 98.5, 129.9, 'E', '2025-03-03', '1');
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (3, 6, 'U0006', 'TOZ ŞEKER 5 KG', 'ÖZ GIDA TOPTAN', 112, 144.9, 'E', '2024-12-10', null);
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (4, 6, 'U0006', 'TOZ ŞEKER 5 KG', 'ÖZ GIDA TOPTAN', 120, 154.9, 'E', '2025-03-03', '1');
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (5, 20, 'U0020', 'ÇİKOLATALI GOFRET', 'ÖZ GIDA TOPTAN', 4.2, 7.5, 'E', '2025-03-03', '1');
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (6, 40, 'U0040', 'KOLA 1 LT', 'DOĞAN İÇECEK DAĞITIM', 22, 32.5, 'E', '2025-02-14', null);
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (7, 26, 'U0026', 'TAM YAĞLI SÜT 1 LT', 'ÇAMLICA SÜT ÜRÜNLERİ', 22.5, 29.9, 'E', '2024-12-01', null);
insert into ufiydeg (ufid, uid, ufkod, ufad, ufirma, ualfiy, usatfiy, ukdvdahilmi, utarih, ufatid) values (8, 26, 'U0026', 'TAM YAĞLI SÜT 1 LT', 'ÇAMLICA SÜT ÜRÜNLERİ', 24, 31.5, 'E', '2025-02-01', null);

/* ---------------------------------------------------- purchase invoices */

insert into alfatbaslik (alid, alfatno, alfattarihi, alfatvadetarihi, alfattipi, alfatfirmaid, alfatfirmaadi, alfattoplam, alfatisktoplam, alfataratoplam, alfatekiskyuzde, alfatekiskonto, alfatkdvtop, alfatotvtop, alfatgeneltop, alfatak, alfatkul, alfstoktarihi) values (1, '1', '2025-03-03', '2025-04-03', 'ALIŞ', '5', 'ÖZ GIDA TOPTAN', 3765.6, 0, 3765.6, 0, 0, 0, 0, 3765.6, 'K', 'ADMIN', '2025-03-03');
insert into alfatbaslik (alid, alfatno, alfattarihi, alfatfirmaid, alfatfirmaadi, alfatak, alfatkul) values (2, '2', '2025-03-12', '6', 'DOĞAN İÇECEK DAĞITIM', 'A', 'AYSE');
insert into alfatdetay (alfid, alfbasid, alfatuid, alfurunkod, alfurunbarkod, alfurunad, alfmiktar, alfbirim, alfkdv, alfotv, alftutar, alftoplam, alfatak) values (1, 1, '1', 'U0001', '8694602001019', 'SİYAH ÇAY 1 KG', 24, 'PAKET', 10, 0, 98.5, 2364, 'K');
insert into alfatdetay (alfid, alfbasid, alfatuid, alfurunkod, alfurunbarkod, alfurunad, alfmiktar, alfbirim, alfkdv, alfotv, alftutar, alftoplam, alfatak) values (2, 1, '6', 'U0006', '8694501001066', 'TOZ ŞEKER 5 KG', 10, 'PAKET', 1, 0, 120, 1200, 'K');
insert into alfatdetay (alfid, alfbasid, alfatuid, alfurunkod, alfurunbarkod, alfurunad, alfmiktar, alfbirim, alfkdv, alfotv, alftutar, alftoplam, alfatak) values (3, 1, '20', 'U0020', '8694501001202', 'ÇİKOLATALI GOFRET', 48, 'ADET', 10, 0, 4.2, 201.6, 'K');
insert into alfatdetay (alfid, alfbasid, alfatuid, alfurunkod, alfurunbarkod, alfurunad, alfmiktar, alfbirim, alfkdv, alfotv, alftutar, alftoplam, alfatak) values (4, 2, '37', 'U0037', '8694602001378', 'DOĞAL KAYNAK SUYU 0,5 LT', 24, 'ADET', 1, 0, 2.5, 60, 'A');
insert into alfatdetay (alfid, alfbasid, alfatuid, alfurunkod, alfurunbarkod, alfurunad, alfmiktar, alfbirim, alfkdv, alfotv, alftutar, alftoplam, alfatak) values (5, 2, '40', 'U0040', '8694602001408', 'KOLA 1 LT', 12, 'ADET', 20, 0, 22, 264, 'A');

/* ---------------------------------------------------------- sales */

insert into sbaslik (satid, satfatno, sattarihi, satvadetarihi, sattipi, satfirmaid, satfirmaadi, sattoplam, satisktoplam, sataratoplam, satekiskyuzde, satekiskonto, satkdvtop, satotvtop, satgeneltop, satak, satkul, satsatan) values (1, '1', '2025-03-10', '2025-03-10', 'PEŞİN', '1', 'ALİ''NİN BAKKALI', 879.5, 87.95, 791.55, 10, 87.95, 0, 0, 791.55, 'K', 'ADMIN', 'ADMIN');
insert into sbaslik (satid, satfatno, sattarihi, sattipi, satfirmaid, satfirmaadi, satekiskyuzde, satak, satkul) values (2, '2', '2025-03-12', 'PEŞİN', '1', 'ALİ''NİN BAKKALI', 10, 'A', 'AYSE');
insert into sbaslik (satid, satfatno, sattarihi, sattipi, satfirmaid, satfirmaadi, satekiskyuzde, satak, satkul) values (3, '3', '2025-03-12', 'PEŞİN', '2', 'YILDIZ MARKET', 5, 'A', 'ADMIN');
insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) values (1, 1, '1', 'U0001', '8694602001019', 'SİYAH ÇAY 1 KG', 3, 'PAKET', 10, 0, 129.9, 389.7, 98.5, '2025-03-10', 'İÇECEK', 'ÇAY KAHVE', 'A');
insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) values (2, 1, '6', 'U0006', '8694501001066', 'TOZ ŞEKER 5 KG', 2, 'PAKET', 1, 0, 154.9, 309.8, 120, '2025-03-10', 'GIDA', 'KURU GIDA', 'A');
insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) values (3, 1, '20', 'U0020', '8694501001202', 'ÇİKOLATALI GOFRET', 24, 'ADET', 10, 0, 7.5, 180, 4.2, '2025-03-10', 'GIDA', 'ŞEKERLEME', 'A');
insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) values (4, 2, '1', 'U0001', '8694602001019', 'SİYAH ÇAY 1 KG', 2, 'PAKET', 10, 0, 129.9, 259.8, 98.5, null, 'İÇECEK', 'ÇAY KAHVE', 'A');
insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) values (5, 2, '24', 'U0024', '8694501001240', 'KREMALI BİSKÜVİ', 5, 'ADET', 10, 0, 9, 45, 5.75, null, 'GIDA', 'ŞEKERLEME', 'P');
insert into sfatdetay (sfatid, sfatbasid, sfatuid, sfaturunkod, sfaturunbarkod, sfaturunad, sfatmiktar, sfatbirim, sfatkdv, sfatotv, sfattutar, sfattoplam, sfatalmaliyet, sfattar, sfatugr1, sfatugr2, sfatak) values (6, 2, '40', 'U0040', '8694602001408', 'KOLA 1 LT', 6, 'ADET', 20, 0, 32.5, 195, 22, null, 'İÇECEK', 'MEŞRUBAT', 'A');

/* ------------------------------------------------------ stock movements */

insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (1, '1', 'SİYAH ÇAY 1 KG', '8694602001019', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (2, '2', 'BERGAMOTLU ÇAY 500 G', '8694602001026', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (3, '3', 'TÜRK KAHVESİ 100 G', '8694602001033', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (4, '4', 'GRANÜL KAHVE 200 G', '8694602001040', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (5, '5', 'YEŞİL ÇAY 20''Lİ SÜZEN POŞET', '8694602001057', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (6, '6', 'TOZ ŞEKER 5 KG', '8694501001066', 'alış', 15, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (7, '7', 'KÜP ŞEKER 1 KG', '8694501001073', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (8, '8', 'BALDO PİRİNÇ 2,5 KG', '8694501001080', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (9, '9', 'KIRMIZI MERCİMEK 1 KG', '8694501001097', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (10, '10', 'NOHUT 1 KG', '8694501001103', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (11, '11', 'KURU FASULYE 1 KG', '8694501001110', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (12, '12', 'PİLAVLIK BULGUR 1 KG', '8694501001127', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (13, '13', 'BURGU MAKARNA 500 G', '8694501001134', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (14, '14', 'SPAGETTİ MAKARNA 500 G', '8694501001141', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (15, '15', 'AYÇİÇEK YAĞI 5 LT', '8694501001158', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (16, '16', 'SIZMA ZEYTİNYAĞI 1 LT', '8694501001165', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (17, '17', 'BUĞDAY UNU 5 KG', '8694501001172', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (18, '18', 'İYOTLU TUZ 750 G', '8694501001189', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (19, '19', 'DOMATES SALÇASI 830 G', '8694501001196', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (20, '20', 'ÇİKOLATALI GOFRET', '8694501001202', 'alış', 30, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (21, '21', 'SÜTLÜ ÇİKOLATA 80 G', '8694501001219', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (22, '22', 'FINDIKLI ÇİKOLATA 80 G', '8694501001226', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (23, '23', 'KAKAOLU BİSKÜVİ', '8694501001233', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (24, '24', 'KREMALI BİSKÜVİ', '8694501001240', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (25, '25', 'GÜLLÜ LOKUM 500 G', '8694501001257', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (26, '26', 'TAM YAĞLI SÜT 1 LT', '8694703001260', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (27, '27', 'AYRAN 200 ML', '8694703001277', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (28, '28', 'BEYAZ PEYNİR 500 G', '8694703001284', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (29, '29', 'KAŞAR PEYNİRİ 400 G', '8694703001291', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (30, '30', 'SÜZME YOĞURT 1 KG', '8694703001307', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (31, '31', 'TEREYAĞI 250 G', '8694703001314', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (32, '32', 'YUMURTA 30''LU', '8694703001321', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (33, '33', 'SİYAH ZEYTİN 1 KG', '8694501001332', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (34, '34', 'ÇİÇEK BALI 850 G', '8694501001349', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (35, '35', 'VİŞNE REÇELİ 380 G', '8694501001356', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (36, '36', 'KAKAOLU FINDIK KREMASI 350 G', '8694501001363', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (37, '37', 'DOĞAL KAYNAK SUYU 0,5 LT', '8694602001378', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (38, '38', 'DOĞAL KAYNAK SUYU 5 LT', '8694602001385', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (39, '39', 'MADEN SUYU 200 ML', '8694602001392', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (40, '40', 'KOLA 1 LT', '8694602001408', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (41, '41', 'PORTAKALLI GAZOZ 1 LT', '8694602001415', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (42, '42', 'ŞEFTALİ MEYVE SUYU 1 LT', '8694602001422', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (43, '43', 'BULAŞIK DETERJANI 750 ML', '8694804001435', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (44, '44', 'TOZ ÇAMAŞIR DETERJANI 4 KG', '8694804001442', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (45, '45', 'YÜZEY TEMİZLEYİCİ 1 LT', '8694804001459', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (46, '46', 'ÇAMAŞIR SUYU 2 LT', '8694804001466', 'alış', 13, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (47, '47', 'TUVALET KAĞIDI 12''Lİ', '8694804001473', 'alış', 20, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (48, '48', 'KAĞIT HAVLU 6''LI', '8694804001480', 'alış', 27, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (49, '49', 'SIVI SABUN 1 LT', '8694804001497', 'alış', 34, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (50, '50', 'ŞAMPUAN 500 ML', '8694804001503', 'alış', 6, 'ILK STOK', '0', '2025-01-02');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (51, '1', 'SİYAH ÇAY 1 KG', '8694602001019', 'alış', 24, '1', '1', '2025-03-03');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (52, '6', 'TOZ ŞEKER 5 KG', '8694501001066', 'alış', 10, '1', '1', '2025-03-03');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (53, '20', 'ÇİKOLATALI GOFRET', '8694501001202', 'alış', 48, '1', '1', '2025-03-03');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (54, '1', 'SİYAH ÇAY 1 KG', '8694602001019', 'satış', -3, '1', '1', null);
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (55, '6', 'TOZ ŞEKER 5 KG', '8694501001066', 'satış', -2, '1', '1', null);
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (56, '20', 'ÇİKOLATALI GOFRET', '8694501001202', 'satış', -24, '1', '1', null);
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (57, '1', 'SİYAH ÇAY 1 KG', '8694602001019', 'satış', -1, 'STKDZN', '0', '2025-03-11');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (58, '26', 'TAM YAĞLI SÜT 1 LT', '8694703001260', 'alış', 2, 'STKDZN', '0', '2025-03-11');
insert into stok (stid, stuid, stuad, stbarkod, sttip, stadet, stasfno, stasid, stistarih) values (59, '1', 'SİYAH ÇAY 1 KG', '8694602001019', 'sayım', 38, 'SAYIM 1', '1', '2025-03-11');

/* ------------------------------------------------------ stock count */

insert into stkokunan (stkokid, stksymid, stkbarkod, stkmiktar, stkokuyan, stkdrm, stkuid) values (1, 1, '8694602001019', 38, 'ADMIN', 0, '1');
insert into stkokunan (stkokid, stksymid, stkbarkod, stkmiktar, stkokuyan, stkdrm, stkuid) values (2, 1, '8694501001066', 23, 'ADMIN', 0, '6');
insert into stkokunan (stkokid, stksymid, stkbarkod, stkmiktar, stkokuyan, stkdrm, stkuid) values (3, 1, '8694602001408', 50, 'AYSE', 0, '40');

/* ------------------------------------------------------ shelf labels */

insert into rafbarkodu (rfbrkid, rfurid, rfbrkdno, rfbrkdurad, rfsatfiy) values (1, '1', '8694602001019', 'SİYAH ÇAY 1 KG', '129,9');
insert into rafbarkodu (rfbrkid, rfurid, rfbrkdno, rfbrkdurad, rfsatfiy) values (2, '6', '8694501001066', 'TOZ ŞEKER 5 KG', '154,9');
insert into rafbarkodu (rfbrkid, rfurid, rfbrkdno, rfbrkdurad, rfsatfiy) values (3, '40', '8694602001408', 'KOLA 1 LT', '32,5');

/* ------------------------------------------------- account movements */

insert into carikart (ckid, chmfid, ckmfad, cktarih, cktutar, ckodtip, cktip, cktipdetay, ckak, ckasfid) values (1, 1, 'ALİ''NİN BAKKALI', '2025-03-10', 791.55, 'Alacak', 'Satış', null, null, '1');
insert into carikart (ckid, chmfid, ckmfad, cktarih, cktutar, ckodtip, cktip, cktipdetay, ckak, ckasfid) values (2, 1, 'ALİ''NİN BAKKALI', '2025-03-11', 500, 'Borç', 'Nakit', 'Elden tahsilat', 'a', null);
insert into carikart (ckid, chmfid, ckmfad, cktarih, cktutar, ckodtip, cktip, cktipdetay, ckak, ckasfid) values (3, 2, 'YILDIZ MARKET', '2025-01-01', 1250, 'Alacak', 'Devir', 'Geçen yıldan devir', null, '0');
insert into carikart (ckid, chmfid, ckmfad, cktarih, cktutar, ckodtip, cktip, cktipdetay, ckak, ckasfid) values (4, 2, 'YILDIZ MARKET', '2025-02-20', 1000, 'Borç', 'Havale', 'Banka havalesi', null, null);

/* --------------------------------------------- generators past the data */

/* gen_id by the difference lands each generator on the highest id used
   whatever it held before, without hard-coding the numbers above. */
set term ^ ;
execute block as
  declare n bigint;
begin
  select coalesce(max(kulid), 0) from kul into n;
  n = gen_id(g_kul, n - gen_id(g_kul, 0));
  select coalesce(max(uid), 0) from urunler into n;
  n = gen_id(g_urunler, n - gen_id(g_urunler, 0));
  select coalesce(max(ugid), 0) from urungrup into n;
  n = gen_id(g_urungrup, n - gen_id(g_urungrup, 0));
  select coalesce(max(rfbrkid), 0) from rafbarkodu into n;
  n = gen_id(g_rafbarkodu, n - gen_id(g_rafbarkodu, 0));
  select coalesce(max(ufid), 0) from ufiydeg into n;
  n = gen_id(g_ufiydeg, n - gen_id(g_ufiydeg, 0));
  select coalesce(max(stid), 0) from stok into n;
  n = gen_id(g_stok, n - gen_id(g_stok, 0));
  select coalesce(max(stkokid), 0) from stkokunan into n;
  n = gen_id(g_stkokunan, n - gen_id(g_stkokunan, 0));
  select coalesce(max(alid), 0) from alfatbaslik into n;
  n = gen_id(g_alfatbaslik, n - gen_id(g_alfatbaslik, 0));
  select coalesce(max(alfid), 0) from alfatdetay into n;
  n = gen_id(g_alfatdetay, n - gen_id(g_alfatdetay, 0));
  select coalesce(max(satid), 0) from sbaslik into n;
  n = gen_id(g_sbaslik, n - gen_id(g_sbaslik, 0));
  select coalesce(max(sfatid), 0) from sfatdetay into n;
  n = gen_id(g_sfatdetay, n - gen_id(g_sfatdetay, 0));
  select coalesce(max(cid), 0) from cari into n;
  n = gen_id(g_cari, n - gen_id(g_cari, 0));
  select coalesce(max(ckid), 0) from carikart into n;
  n = gen_id(g_carikart, n - gen_id(g_carikart, 0));
  select coalesce(max(prnid), 0) from prntr into n;
  n = gen_id(g_prntr, n - gen_id(g_prntr, 0));
end^
set term ; ^

commit;
